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
        {"OSC",
         "With --osc the desk takes OSC messages over UDP, from tablet apps (Open Stage Control,\n"
         "TouchOSC) and from scripts (oscsend 127.0.0.1 9000 /zrv/blackout). Every button\n"
         "has an address by its name or its word: /zrv/Button24 or /zrv/blackout, /zrv/next,\n"
         "/zrv/speed+, /zrv/audio+, /zrv/7 and so on; a value 1 (or none) presses it, 0 is its\n"
         "release. FLASH is held: /zrv/flash 1, then /zrv/flash 0. /zrv/program N (0 to 40),\n"
         "/zrv/speed N (0 to 9) and /zrv/audio N (0 to 3) set what the keypad and AUDIO + and\n"
         "- would; /zrv/follow puts the lights on the beat from wherever the desk stands, and\n"
         "/zrv/beat is one beat. Values may be int or float; the desk tells the first message\n"
         "it refuses, once.\n"
         "\n"
         "/zrv/subscribe PORT sends every lamp and display to PORT on the sender's host (without\n"
         "PORT: to the port the message came from), at once and then on every change: /zrv/LED5 1, "
         "/zrv/IAeverLiquidIndicator1 \"07\",\n"
         "/zrv/program 7, /zrv/speed, /zrv/audio, /zrv/output (the output monitor as a byte),\n"
         "/zrv/tempo (the beats in BPM); /zrv/unsubscribe PORT stops it. The desk keeps eight\n"
         "subscribers and drops one whose port has closed.\n"
         "\n"
         "OSC has no password: with --osc ADDR:PORT anyone on the network who reaches the port\n"
         "plays the lights and can read their state. Use it on a network of your own. The\n"
         "addresses and a ready layout for Open Stage Control are in\n"
         "/usr/share/doc/zrv1200/docs/osc.md and /usr/share/doc/zrv1200/examples.\n"},
        {"Open the remote on your phone",
         "zrvdesk --remote 0.0.0.0:8080 serves the panel as a page for phones and tablets on the\n"
         "network (--remote 8080: this PC only). At the start the desk prints the address with\n"
         "its access code; right-click the window and choose Remote for the same address as a\n"
         "QR code: point the phone's camera at it. Nothing to install on the phone.\n"
         "* The page has the panel's keys, lamps and displays, the tempo of the beats and the\n"
         "  number of phones; FLASH is held while a finger is on it. Every phone sees the\n"
         "  others' presses; a phone that leaves while holding FLASH lets go of it.\n"
         "* The code is made at the first start and kept in $XDG_CONFIG_HOME/zrv1200/remote-code\n"
         "  (~/.config/zrv1200/remote-code, only you may read it); delete that file for a new\n"
         "  code. Without the code only the sign-in page answers; after three wrong codes a\n"
         "  phone waits 1 s, then 2, 4 ... up to a minute.\n"
         "* Pages only from the remote's own address may open its WebSocket; each phone may send\n"
         "  40 messages a second, 512 bytes each. A refused phone is one sentence on standard\n"
         "  error, then counted for a minute. The remote speaks plain HTTP: use it on a network\n"
         "  of your own.\n"},
        {"MIDI controllers",
         "zrvdesk --midi plays the desk from a MIDI controller on the ALSA sequencer or on JACK\n"
         "(PipeWire's too): its pads and faders press the desk's buttons, and its LEDs show the\n"
         "current program, FLASH while held, BLACK OUT, the audio mode and the eight channels.\n"
         "The LEDs go dark when the desk closes.\n"
         "* Built-in maps: apc-mini-mk2 (Akai APC mini mk2), launchpad-mini-mk3 (Novation\n"
         "  Launchpad Mini MK3, switched to programmer mode) and nanokontrol2 (Korg\n"
         "  nanoKONTROL2; its LEDs follow only with LED Mode External, set in the KORG KONTROL\n"
         "  Editor). Each is taken by its port name; the map files are in\n"
         "  /usr/share/doc/zrv1200/examples/midi.\n"
         "* On the APC and the Launchpad the top five rows of pads are programs 1 to 40; the\n"
         "  bottom row holds FLASH (left four) and BLACK OUT (right two); one pad follows the\n"
         "  beat (the state the party steps reach, in one touch).\n"
         "* --midi-map FILE plays by a map file of your own; without --midi-map the desk reads\n"
         "  $XDG_CONFIG_HOME/zrv1200/midi.map (~/.config/zrv1200/midi.map) where it exists,\n"
         "  before the built-in maps. A mistake in a map is one sentence with its line, and the\n"
         "  desk does not start (status 2).\n"
         "* --midi-learn: click a control on the window, then touch the controller's; the line\n"
         "  goes into that file (made from the built-in map of --midi-map NAME, if given, or\n"
         "  into the --midi-map FILE), in place of the line the control had. While learning\n"
         "  the controller plays nothing; it plays the learned lines from the next start.\n"
         "* Controllers are looked for every second: one unplugged and plugged back is said\n"
         "  in one sentence each and taken again.\n"},
        {"Problems",
         "The desk says on standard error, in one sentence, what it cannot do. Started from\n"
         "the menu (standard error no terminal and no TERM), lights that are not driven (the\n"
         "parallel port, olad) and a second desk that gets no beats also come as a desktop\n"
         "notification, once each; where no notification server answers, in a small dialog\n"
         "beside the window, which the desk does not wait on. Started from a terminal, only\n"
         "standard error says it.\n"},
    };
}

} // namespace zrv
