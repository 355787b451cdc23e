// A stand-in for the MTS-ESP library, for the tests alone: the functions a client calls, over a
// master and a tuning that the test sets through functions of its own (keloTest...). Loaded by
// the client under test through KELO_MTS_LIBRARY, and by the test itself with dlopen, so both
// see the same state.
#include <cmath>

namespace {

double gFrequencies[128];
bool gFiltered[128];
bool gMaster = false;
int gClients = 0;

void equalTemperament() {
    for (int key = 0; key < 128; ++key) {
        gFrequencies[key] = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        gFiltered[key] = false;
    }
}

struct Start {
    Start() { equalTemperament(); }
} gStart;

}  // namespace

extern "C" {

// The library's client functions.
void MTS_RegisterClient() {
    ++gClients;
}
void MTS_DeregisterClient() {
    --gClients;
}
bool MTS_HasMaster() {
    return gMaster;
}
bool MTS_ShouldFilterNote(char note, char) {
    return gMaster && gFiltered[note & 127];
}
const double* MTS_GetTuningTable() {
    return gFrequencies;
}

// The test's controls.
void keloTestReset() {
    gMaster = false;
    equalTemperament();
}
void keloTestSetMaster(bool present) {
    gMaster = present;
}
void keloTestSetFrequency(int key, double hz) {
    gFrequencies[key & 127] = hz;
}
void keloTestSetFiltered(int key, bool filtered) {
    gFiltered[key & 127] = filtered;
}
int keloTestClients() {
    return gClients;
}
}
