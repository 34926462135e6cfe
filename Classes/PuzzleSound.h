#pragma once

#include <string>

// The sounds of a piece, played through the game's audio controller by sound key.
namespace PuzzleSound {

constexpr const char* kClick = "Common:click";
constexpr const char* kBack = "Common:back";
constexpr const char* kPut = "Common:put";
constexpr const char* kClean = "Common:clean";

// At once, once, for the sound's whole length, at `volume`.
void play(const char* key, float volume);
// With the values of the key's sound-table row; nothing when the table lacks the key.
void playIfKnown(const char* key);

}  // namespace PuzzleSound
