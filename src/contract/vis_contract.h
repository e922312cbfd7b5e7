/*
 * The visualization plug-in contract, header version 0x101, as a host and a
 * plug-in both see it.
 *
 * A host loads the plug-in library, calls its one export winampVisGetHeader(),
 * takes the module for index 0 from getModule(), fills the player fields of that
 * module record (sample rate, channel count), then calls Init once, Render again
 * and again with fresh spectrum data (pacing each frame by delayMs), and Quit last.
 * Config may be called at any time.
 *
 * Threads: the vis_ketra plug-in creates a Qt window when it is loaded, so the
 * host must have a QApplication on the thread that loads the library, run its
 * event loop there, and should call the entry points from that same thread.
 * Render may come from another thread: the frame is copied and handled on the
 * loading thread. Without a QApplication the library says so on stderr and
 * getModule() returns null for every index. Unload the library (dlclose)
 * before destroying the QApplication, so its window goes first.
 */
#ifndef ZRV_VIS_CONTRACT_H
#define ZRV_VIS_CONTRACT_H

#ifdef __cplusplus
extern "C" {
#endif

#define VIS_CONTRACT_VERSION 0x101
#define VIS_SPECTRUM_BINS 576

typedef struct VisModule VisModule;

struct VisModule {
    const char* description;
    /* Filled by the host; the plug-in reads none of them. */
    void* parentWindow;
    void* libraryInstance;
    int sampleRate;
    int channelCount;
    /* Written by the plug-in: the host paces Render by delayMs. */
    int latencyMs;
    int delayMs;
    /* How many channels of spectrum and waveform data the plug-in wants (0..2). */
    int spectrumNch;
    int waveformNch;
    /* Filled by the host before each Render: levels 0..255 per bin. */
    unsigned char spectrumData[2][VIS_SPECTRUM_BINS];
    unsigned char waveformData[2][VIS_SPECTRUM_BINS];
    /* Entry points; Init and Render return 0 on success. */
    void (*Config)(VisModule* module);
    int (*Init)(VisModule* module);
    int (*Render)(VisModule* module);
    void (*Quit)(VisModule* module);
    void* userData;
};

typedef struct VisHeader {
    int version;
    const char* description;
    VisModule* (*getModule)(int index);
} VisHeader;

/* The plug-in library's one export. */
typedef VisHeader* (*VisGetHeaderFn)(void);
#define VIS_GET_HEADER_SYMBOL "winampVisGetHeader"

#ifdef __cplusplus
}
#endif

/* On a 32-bit build the record layout is the player's, byte for byte. */
#if defined(__cplusplus) && defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
#include <cstddef>
static_assert(offsetof(VisModule, latencyMs) == 20);
static_assert(offsetof(VisModule, delayMs) == 24);
static_assert(offsetof(VisModule, spectrumNch) == 28);
static_assert(offsetof(VisModule, waveformNch) == 32);
static_assert(offsetof(VisModule, spectrumData) == 36);
static_assert(offsetof(VisModule, waveformData) == 1188);
static_assert(offsetof(VisModule, Config) == 2340);
static_assert(offsetof(VisModule, Init) == 2344);
static_assert(offsetof(VisModule, Render) == 2348);
static_assert(offsetof(VisModule, Quit) == 2352);
static_assert(offsetof(VisModule, userData) == 2356);
static_assert(sizeof(VisModule) == 2360);
static_assert(sizeof(VisHeader) == 12);
#endif

#endif
