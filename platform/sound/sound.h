#pragma once

#include "platform/canvas/picture.h"

#include <chrono>

namespace sound {

// Opens the sound output; without a usable device the game stays silent.
// Once open, the output closes its device after some seconds of silence,
// so that no sound stream runs while nothing plays, and opens it again on
// a thread of its own for the next sound.
void open();
void close();

// Starts the WAV file image playing and returns at once. A sound already
// playing goes on; data that is not a playable WAV plays nothing. Where the
// device is resting the sound starts as soon as it has opened again.
void playSound(canvas::Bytes wav, bool loop);

// Whether playSound would play the WAV file image: it is read and converted
// for the open output as playSound does, then dropped. False while the
// output is closed or silent.
bool canPlay(canvas::Bytes wav);

// How many sounds are playing now, or waiting for the device to open
// again (0 when the output is closed or silent).
int playingCount();

// Whether the device is open, with its stream running.
bool isStreaming();

// How long the output waits after the last sound has ended before it
// closes its device; 3 seconds unless changed.
void setSilenceBeforeRest(std::chrono::milliseconds silence);

} // namespace sound
