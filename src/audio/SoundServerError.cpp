#include "SoundServerError.h"

#include <pulse/def.h>
#include <pulse/error.h>

namespace zrv {

std::string soundServerError(int error) {
    return std::string(pa_strerror(error)) +
           (error == PA_ERR_CONNECTIONREFUSED ? " (is a sound server running?)." : ".");
}

} // namespace zrv
