#include "PlayerKeys.h"

#include "VirtualKey.h"

namespace zrv {

void PlayerKeys::FormKeyDown(std::uint16_t virtualKey) const {
    switch (virtualKey) {
    case kKeyLeft:
        player_.SendPlayerCommand(kCommandRewind);
        break;
    case kKeyRight:
        player_.SendPlayerCommand(kCommandForward);
        break;
    case kKeyUp:
        // One command moves the volume only a little; three separate sends make a useful step.
        for (int i = 0; i < 3; ++i)
            player_.SendPlayerCommand(kCommandVolumeUp);
        break;
    case kKeyDown:
        for (int i = 0; i < 3; ++i)
            player_.SendPlayerCommand(kCommandVolumeDown);
        break;
    case 'Y':
    case 'Z': // Y and Z swap places on German keyboards.
        player_.SendPlayerCommand(kCommandPrevious);
        break;
    case 'X':
        player_.SendPlayerCommand(kCommandPlay);
        break;
    case 'C':
        player_.SendPlayerCommand(kCommandPause);
        break;
    case 'V':
        player_.SendPlayerCommand(kCommandStop);
        break;
    case 'B':
        player_.SendPlayerCommand(kCommandNext);
        break;
    default:
        break;
    }
}

} // namespace zrv
