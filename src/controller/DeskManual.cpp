#include "DeskManual.h"

namespace zrv {

std::vector<std::pair<std::string, std::string>> deskManualSections() {
    return {
        {"The panel",
         "The keypad on the left sets the speed level or, after the blank button in the PROG\n"
         "box, the program number:\n"
         "* Digits 0 to 9 set the speed level (0 stops the chase); after PROG, two digits set\n"
         "  the program (0 then 7 for program 7). Alt+digit presses a digit key.\n"
         "* N moves on to the next program (40 is followed by 1). There are 40 chase\n"
         "  programs; program 00, where the desk starts, is dark.\n"
         "* AUTO-SWITCH (with its lamp) moves on to the next program every 15 seconds, at the\n"
         "  end of a pass.\n"
         "* SPEED + and - raise and lower the speed level; AUTO SPEED sweeps it from 1 to 9 and\n"
         "  back, one level every 2 seconds.\n"
         "* INVERS + and - set n, and every n-th pass inverts the pattern (0: never); MAN INVERS\n"
         "  inverts by hand, and its lamp shows whether the pattern is inverted.\n"
         "* DIRECT + and - and MAN DIRECTION do the same for the running direction; its lamp\n"
         "  is lit while the chase runs backwards.\n"
         "* BLACK OUT puts every light out and holds the chase until it is pressed again.\n"
         "* FLASH (X) strobes every light on and off every 125 ms while any mouse button holds\n"
         "  it; Space and Enter do not press it, the X key holds it (see Hotkeys).\n"
         "* AUDIO + and - choose the audio mode, shown in the AUDIO display; the AUDIO lamp at\n"
         "  the top changes on every beat that arrives, and POWER is always lit.\n"
         "* The OUTPUT MONITOR shows the eight light channels as they are driven.\n"},
        {"Hotkeys",
         "On the desk's window, whichever button has the focus (also on its context menu):\n"
         "* X holds FLASH for as long as the key is down.\n"
         "* B presses BLACK OUT.\n"
         "* F follows the beat: no blackout, nothing inverted or reversed, a program running\n"
         "  and audio mode 3, so that every beat steps the chase.\n"
         "* N moves on to the next program.\n"
         "Other programs and scripts play the desk with zrvctl(1).\n"},
        {"Audio modes",
         "Beats come from vishost with the vis_ketra plug-in, from zrvfollow, from zrvsync or\n"
         "from zrvbeat.\n"
         "Whatever the mode, a beat changes the AUDIO lamp.\n"
         "* 0: nothing else.\n"
         "* 1: a beat inverts the pattern (the MAN INVERS lamp changes).\n"
         "* 2: a beat reverses the direction (the MAN DIRECTION lamp changes).\n"
         "* 3: a beat steps the chase, in place of the desk's own timer, unless BLACK OUT is on.\n"
         "\n"
         "A speed key (the digits too), AUTO SPEED, BLACK OUT and FLASH put mode 3 back to 0.\n"},
        {"At a party",
         "* Start the desk with its beat source: the menu entry ZRV-1200 Party (Desk and Beat\n"
         "  Detector), or zrvparty.\n"
         "* Press 5 (the desk starts at speed 0, where nothing moves), then N: one light runs\n"
         "  up the eight channels.\n"
         "* Press AUDIO + (the upper button beside the AUDIO display) three times, until the\n"
         "  display shows 3: the chase now steps once per beat.\n"
         "* On the way, beats in modes 1 and 2 may have left the MAN INVERS or MAN DIRECTION\n"
         "  lamp lit; press that button once to put it out.\n"
         "* After a speed key, AUTO SPEED, BLACK OUT or FLASH, press AUDIO + three times again.\n"},
    };
}

} // namespace zrv
