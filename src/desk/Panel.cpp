#include "Panel.h"

#include <cassert>
#include <utility>

namespace zrv {

Lamp::Lamp(Panel& panel, std::string name, bool lit)
    : panel_(panel), name_(std::move(name)), lit_(lit) {}

void Lamp::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    panel_.changed(name_);
}

Display::Display(Panel& panel, std::string name, int signNumber)
    : panel_(panel), name_(std::move(name)), signNumber_(signNumber) {
    assert(signNumber > 0);
}

void Display::setIndicatorstring(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    panel_.changed(name_);
}

std::string Display::shownText() const {
    const auto places = static_cast<std::size_t>(signNumber_);
    if (text_.size() >= places)
        return text_.substr(0, places);
    return std::string(places - text_.size(), ' ') + text_;
}

Panel::Panel()
    : LED1(*this, "LED1"), LED2(*this, "LED2"), LED3(*this, "LED3"), LED4(*this, "LED4"),
      LED5(*this, "LED5"), LED6(*this, "LED6"), LEDLabel1(*this, "LEDLabel1", true),
      LEDLabel2(*this, "LEDLabel2"), zrvch{{Lamp(*this, "zrvch1"), Lamp(*this, "zrvch2"),
                                            Lamp(*this, "zrvch3"), Lamp(*this, "zrvch4"),
                                            Lamp(*this, "zrvch5"), Lamp(*this, "zrvch6"),
                                            Lamp(*this, "zrvch7"), Lamp(*this, "zrvch8")}},
      IAeverLiquidIndicator1(*this, "IAeverLiquidIndicator1", 2),
      IAeverLiquidIndicator2(*this, "IAeverLiquidIndicator2", 1),
      IAeverLiquidIndicator3(*this, "IAeverLiquidIndicator3", 1),
      IAeverLiquidIndicator4(*this, "IAeverLiquidIndicator4", 1),
      IAeverLiquidIndicator5(*this, "IAeverLiquidIndicator5", 1) {}

Panel::Subscription& Panel::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        panel_ = std::exchange(other.panel_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Panel::Subscription::reset() {
    if (panel_)
        panel_->unsubscribe(id_);
    panel_ = nullptr;
}

Panel::Subscription Panel::subscribe(Listener listener) const {
    const std::uint64_t id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return Subscription(this, id);
}

void Panel::unsubscribe(std::uint64_t id) const {
    std::erase_if(listeners_, [id](const Subscribed& s) { return s.id == id; });
}

void Panel::changed(const std::string& name) const {
    // A listener may subscribe or unsubscribe while it hears a change.
    const auto current = listeners_;
    for (const auto& s : current)
        (*s.listener)(name);
}

std::vector<std::string> Panel::componentNames() const {
    std::vector<std::string> names;
    for (const Lamp* l : {&LED1, &LED2, &LED3, &LED4, &LED5, &LED6, &LEDLabel1, &LEDLabel2})
        names.push_back(l->name());
    for (const Lamp& l : zrvch)
        names.push_back(l.name());
    for (const Display* d :
         {&IAeverLiquidIndicator1, &IAeverLiquidIndicator2, &IAeverLiquidIndicator3,
          &IAeverLiquidIndicator4, &IAeverLiquidIndicator5})
        names.push_back(d->name());
    return names;
}

const Lamp* Panel::lamp(std::string_view name) const {
    for (const Lamp* l : {&LED1, &LED2, &LED3, &LED4, &LED5, &LED6, &LEDLabel1, &LEDLabel2})
        if (l->name() == name)
            return l;
    for (const Lamp& l : zrvch)
        if (l.name() == name)
            return &l;
    return nullptr;
}

const Display* Panel::display(std::string_view name) const {
    for (const Display* d :
         {&IAeverLiquidIndicator1, &IAeverLiquidIndicator2, &IAeverLiquidIndicator3,
          &IAeverLiquidIndicator4, &IAeverLiquidIndicator5})
        if (d->name() == name)
            return d;
    return nullptr;
}

} // namespace zrv
