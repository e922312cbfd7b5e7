#include "SourceLister.h"

#include "SoundServerError.h"

#include <memory>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace zrv {

namespace {

struct MainloopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct OperationDeleter {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

void addSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    if (eol || !info)
        return;
    static_cast<SourceLister::Result*>(userdata)->sources.push_back(
        {info->name ? info->name : "", info->description ? info->description : ""});
}

} // namespace

SourceLister::Result SourceLister::list() {
    Result result;
    const std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    const std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "vishost"));
    const auto fail = [&] {
        result.error =
            "Cannot list the sound sources: " + soundServerError(pa_context_errno(context.get()));
        return result;
    };
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail();
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return fail();
        pa_mainloop_iterate(loop.get(), 1, nullptr);
    }
    const std::unique_ptr<pa_operation, OperationDeleter> operation(
        pa_context_get_source_info_list(context.get(), addSource, &result));
    if (!operation)
        return fail();
    while (pa_operation_get_state(operation.get()) == PA_OPERATION_RUNNING)
        if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0)
            return fail();
    return result;
}

bool SourceLister::print(std::FILE* out, const ReportSink& report) {
    const Result listed = list();
    if (!listed.error.empty()) {
        report(listed.error);
        return false;
    }
    for (const Source& source : listed.sources)
        std::fprintf(out, "%s\t%s\n", source.name.c_str(), source.description.c_str());
    return true;
}

} // namespace zrv
