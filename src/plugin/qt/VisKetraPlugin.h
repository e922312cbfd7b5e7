#pragma once

#include "BeatVisModule.h"
#include "FrameInbox.h"
#include "PlayerCommandSink.h"
#include "PlayerKeys.h"
#include "Tform2.h"
#include "vis_contract.h"

#include <BeatSender.h>
#include <QtTimerFactory.h>

#include <atomic>
#include <memory>

namespace zrv {

// One load of the plug-in: the panel and the logic behind it, and the way the
// player's calls reach them. Everything runs on the thread that loaded the
// library (the panel's thread); calls from other threads are handed over to it.
class VisKetraPlugin {
public:
    static constexpr const char* kConfigText =
        "This vis serves as a beat-detection for Party-Lighting";

    VisKetraPlugin(std::unique_ptr<BeatSender> desk, std::unique_ptr<PlayerCommandSink> player);
    ~VisKetraPlugin();
    VisKetraPlugin(const VisKetraPlugin&) = delete;
    VisKetraPlugin& operator=(const VisKetraPlugin&) = delete;

    void Config();
    void Init();
    void Render(VisModule& module);
    void Quit();

    Tform2& form2() { return form2_; }
    BeatVisModule& logic() { return module_; }

private:
    bool onPanelThread() const;
    template <typename Action> void runOnPanelThread(Action action);

    QtTimerFactory timers_;
    std::unique_ptr<BeatSender> desk_;
    std::unique_ptr<PlayerCommandSink> player_;
    Tform2 form2_;
    BeatVisModule module_;
    PlayerKeys keys_;
    // The refresh period the last frame handed back, for a caller on another thread.
    std::atomic<int> refreshMs_;
    FrameInbox inbox_;
};

} // namespace zrv
