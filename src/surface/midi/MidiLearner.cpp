#include "MidiLearner.h"

#include "MidiMap.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

MidiLearner::MidiLearner(std::string file, std::string baseText, ReportSink report)
    : file_(std::move(file)), baseText_(std::move(baseText)), report_(std::move(report)) {}

void MidiLearner::heard(const DeskCommand& command) {
    // FLASH's press and release are one control to learn; a beat is no click of the window.
    if (command.kind == DeskCommand::Kind::Beat)
        return;
    const std::lock_guard lock(mutex_);
    waiting_ = command;
}

void MidiLearner::touched(const MidiEvent& event) {
    // A note's release, or a controller back at rest, is no touch to learn from.
    if (event.kind == MidiEvent::Kind::NoteOff)
        return;
    const std::lock_guard lock(mutex_);
    if (!waiting_) {
        if (!hinted_ && report_)
            report_("Learning: click a control on the desk's window first, then touch the "
                    "controller's.");
        hinted_ = true;
        return;
    }
    MidiBinding binding;
    binding.control = event.control();
    const auto kind = waiting_->kind;
    if (kind == DeskCommand::Kind::FlashPress || kind == DeskCommand::Kind::FlashRelease) {
        binding.action = MidiBinding::Action::Hold;
        binding.command = DeskCommand::flash(true);
    } else {
        binding.command = *waiting_;
    }
    waiting_.reset();
    hinted_ = false;

    // The learned line goes among what the file says already, the user's comments too.
    std::string text;
    const UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd && errno == ENOENT) {
        text = baseText_;
    } else if (!fd) {
        if (report_)
            report_("Cannot read the MIDI map " + file_ + " (" + std::strerror(errno) +
                    "); nothing was learned.");
        return;
    } else {
        char chunk[8192];
        ssize_t got = 0;
        while ((got = ::read(fd.get(), chunk, sizeof chunk)) > 0)
            text.append(chunk, static_cast<std::size_t>(got));
    }
    if (write(MidiMapFile::withBinding(text, binding)) && report_)
        report_("Learned \"" + MidiMapFile::lineOf(binding) + "\" into " + file_ + ".");
}

// Whole or not at all: a new file beside it, renamed over it.
bool MidiLearner::write(const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ignored);
    const std::string temporary = file_ + ".new";
    const auto cannot = [&](int error) {
        if (report_)
            report_("Cannot write the MIDI map " + file_ + " (" + std::strerror(error) +
                    "); nothing was learned.");
        ::unlink(temporary.c_str());
        return false;
    };
    {
        const UniqueFd fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd)
            return cannot(errno);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::write(fd.get(), text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return cannot(errno);
            done += static_cast<std::size_t>(put);
        }
    }
    if (::rename(temporary.c_str(), file_.c_str()) != 0)
        return cannot(errno);
    return true;
}

} // namespace zrv
