#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

class Panel;

// A lamp of the front panel. Its lit state is observable; setting the state it
// already has does nothing, so a window redraws exactly when the lamp changes.
class Lamp {
public:
    Lamp(Panel& panel, std::string name, bool lit = false);
    Lamp(const Lamp&) = delete;
    Lamp& operator=(const Lamp&) = delete;

    const std::string& name() const { return name_; }
    bool Lit() const { return lit_; }
    void setLit(bool lit);
    void toggle() { setLit(!lit_); }

private:
    Panel& panel_;
    const std::string name_;
    bool lit_;
};

// A seven-segment display with SignNumber digit places. It holds a text; what the
// places show is that text right-aligned, or the first places of a longer text.
class Display {
public:
    Display(Panel& panel, std::string name, int signNumber);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& name() const { return name_; }
    int SignNumber() const { return signNumber_; }
    const std::string& Indicatorstring() const { return text_; }
    void setIndicatorstring(std::string text);
    void showNumber(unsigned value) { setIndicatorstring(std::to_string(value)); }
    // Exactly SignNumber characters; blank places are spaces.
    std::string shownText() const;

private:
    Panel& panel_;
    const std::string name_;
    const int signNumber_;
    std::string text_ = "00";
};

// Every lamp and display of the desk, by component name and by role, with any number of
// change listeners: every surface that shows the panel (the window, a controller's LEDs, a
// remote) hears each change. Desk thread only.
class Panel {
public:
    using Listener = std::function<void(const std::string& componentName)>;

    // Keeps a listener subscribed for as long as it lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class Panel;
        Subscription(const Panel* panel, std::uint64_t id) : panel_(panel), id_(id) {}
        const Panel* panel_ = nullptr;
        std::uint64_t id_ = 0;
    };

    Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The listener hears every change after it is made, in the order of subscription.
    [[nodiscard]] Subscription subscribe(Listener listener) const;

    // Every component name, lamps first, in a fixed order.
    std::vector<std::string> componentNames() const;

    // nullptr for a name that is not a lamp (or display) of the panel.
    const Lamp* lamp(std::string_view name) const;
    const Display* display(std::string_view name) const;

    Lamp LED1;
    Lamp LED2;
    Lamp LED3;
    Lamp LED4;
    Lamp LED5;
    Lamp LED6;
    Lamp LEDLabel1;
    Lamp LEDLabel2;
    std::array<Lamp, 8> zrvch;
    Display IAeverLiquidIndicator1;
    Display IAeverLiquidIndicator2;
    Display IAeverLiquidIndicator3;
    Display IAeverLiquidIndicator4;
    Display IAeverLiquidIndicator5;

    // The roles the displays play.
    Display& programDisplay() { return IAeverLiquidIndicator1; }
    Display& speedDisplay() { return IAeverLiquidIndicator2; }
    Display& invertCycleDisplay() { return IAeverLiquidIndicator3; }
    Display& directionCycleDisplay() { return IAeverLiquidIndicator4; }
    Display& audioModeDisplay() { return IAeverLiquidIndicator5; }
    const Display& programDisplay() const { return IAeverLiquidIndicator1; }
    const Display& speedDisplay() const { return IAeverLiquidIndicator2; }
    const Display& invertCycleDisplay() const { return IAeverLiquidIndicator3; }
    const Display& directionCycleDisplay() const { return IAeverLiquidIndicator4; }
    const Display& audioModeDisplay() const { return IAeverLiquidIndicator5; }

    // The roles the lamps play. Three of them hold a state of the desk themselves:
    // lit invert lamp = patterns inverted, lit reverse lamp = steps run backwards,
    // lit blackout lamp = blackout on.
    Lamp& autoSwitchLamp() { return LED1; }
    Lamp& autoSpeedLamp() { return LED2; }
    Lamp& invertLamp() { return LED3; }
    Lamp& reverseLamp() { return LED4; }
    Lamp& blackoutLamp() { return LED5; }
    Lamp& flashLamp() { return LED6; }
    Lamp& powerLamp() { return LEDLabel1; }
    Lamp& audioLamp() { return LEDLabel2; }
    std::array<Lamp, 8>& monitorLamps() { return zrvch; } // channel 1 first
    const Lamp& autoSwitchLamp() const { return LED1; }
    const Lamp& autoSpeedLamp() const { return LED2; }
    const Lamp& invertLamp() const { return LED3; }
    const Lamp& reverseLamp() const { return LED4; }
    const Lamp& blackoutLamp() const { return LED5; }
    const Lamp& flashLamp() const { return LED6; }
    const Lamp& powerLamp() const { return LEDLabel1; }
    const Lamp& audioLamp() const { return LEDLabel2; }
    const std::array<Lamp, 8>& monitorLamps() const { return zrvch; }

private:
    friend class Lamp;
    friend class Display;
    void changed(const std::string& name) const;
    void unsubscribe(std::uint64_t id) const;

    struct Subscribed {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    // Subscribing changes no lamp: a const panel can be watched.
    mutable std::vector<Subscribed> listeners_;
    mutable std::uint64_t nextId_ = 1;
};

} // namespace zrv
