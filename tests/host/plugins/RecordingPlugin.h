#pragma once

#include "vis_contract.h"

// What the recording plug-in saw; reached through its export "fakeRecording".
struct FakeRecording {
    int initCalls = 0;
    int renderCalls = 0;
    int quitCalls = 0;
    int configCalls = 0;
    int rendersAfterQuit = 0;
    int renderCallsAtInit = -1;
    int sampleRateAtInit = 0;
    int channelsAtInit = 0;
    int initResult = 0; // what Init returns; a test may change it
    unsigned char spectrum[2][VIS_SPECTRUM_BINS] = {};
};
using FakeRecordingFn = FakeRecording* (*)();
