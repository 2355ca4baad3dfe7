#pragma once
// The chip synthesizer: turns a sound description (the text of a `.sfx` file) into a clip.
//
// A description is plain text, one statement a line. A word that starts with `#` begins a comment
// that runs to the end of the line (so `F#3` is a note, `# bass line` is a comment). Blank lines
// and indentation mean nothing.
//
// Lines before the first `voice` describe the whole sound:
//
//   loop on|off          the clip repeats (music). `loop` alone means on. Default off.
//   volume V             playback volume stored in the clip, 0..1. Default 1.
//   tempo BPM [STEPS]    beats a minute, and steps a beat (default 4: a step is a 16th note).
//   step SECONDS         or give the length of one step directly (handy for effects).
//   bar STEPS            optional: every `|` in the notes must then fall on a multiple of STEPS.
//
// Then one block per voice (channel). All voices play at once and are mixed:
//
//   voice NAME           starts a voice; the lines up to the next `voice` belong to it.
//   wave KIND [DUTY]     square (DUTY 0..1, default 0.5), triangle, saw, sine, noise.
//                        A noise voice's note sets how fast the noise changes: C2 rumbles,
//                        C5 hisses, C7 is a thin sizzle.
//   env A D S R          envelope: attack and decay in seconds, sustain level 0..1, release in
//                        seconds. Default 0.005 0.1 0.7 0.05. Attack and release never go below
//                        a few milliseconds, so notes start and end without a click.
//   gain G               the voice's level in the mix, 0..2. Default 0.3.
//   gate G               fraction of a note's length it is held before it is released (0..1].
//                        Default 1; 0.5 plays short, detached notes.
//   slide SEMIS SECONDS  every note bends by SEMIS semitones over SECONDS from its start, then
//                        stays there (negative bends down: falling booms, kick drums).
//   vibrato DEPTH RATE [DELAY]   pitch wobble of DEPTH semitones at RATE Hz after DELAY seconds.
//   arp RATE OFFSET...   cycles the note through the semitone offsets, RATE changes a second
//                        (`arp 30 0 4 7` sounds a major chord on one voice).
//   pwm DEPTH RATE       square only: the duty sways by DEPTH at RATE Hz.
//   lowpass HZ           softens the voice with a one-pole low-pass filter.
//   echo STEPS LEVEL [COUNT]   every note sounds again STEPS later at LEVEL times the loudness,
//                        COUNT times (default 1), each repeat quieter by LEVEL again.
//   transpose SEMIS      shifts every note of the voice.
//   hit NOTE             the pitch that an `x` plays (drum voices). Default C4.
//   notes TOKEN...       the voice's notes, one token a step, appended in order.
//
// Settings of a voice come before its first `notes` line. Note tokens:
//
//   C4 F#3 Bb2           a note: letter, optional # or b, octave 0..9 (A4 is 440 Hz).
//   x                    a hit at the voice's `hit` pitch.
//   -                    a rest: silence (the note before it is released).
//   .                    hold: the note or rest before it lasts one step longer.
//   |                    a bar line, only for the eye (and for the `bar` check).
//   TOKEN:N              a note, hit or rest that lasts N steps (`C4:4` is `C4 . . .`).
//   *N                   at the start of a line or after a `|`: the tokens up to the next `|`
//                        (or the end of the line) are played N times (`*4 C3 . G2 . |`).
//
// Example, a short rising blip:
//
//   step 0.05
//   voice blip
//     wave square 0.25
//     env 0.002 0.05 0.5 0.04
//     slide 12 0.1
//     notes C5 E5 G5:2
//
// A looping sound is exactly as long as its longest voice, and every voice must fill the loop;
// tails of notes that ring past the end wrap around to the start, so the loop has no seam. A
// one-shot sound lasts until its last note has faded. Either lasts at most 60 seconds, echoes and
// releases included, and renders at most 600 seconds of notes over all its voices and echoes.
// The voices are summed and pass a soft limiter, so a loud mix rounds off instead of clipping;
// keep the sum of the gains modest to keep it clean.
#include "platform/audio/device.h"

#include <string>
#include <string_view>

namespace eng {

// Renders `text` to a clip called `name`. A line that cannot be read throws std::runtime_error
// whose message starts with "line N: ".
AudioClip synthesize(std::string_view text, const std::string& name);

// Reads and checks `text` as synthesize() does, and returns the clip without its samples: its
// name, loop, volume and planned length. Costs microseconds where rendering costs milliseconds.
AudioClip planClip(std::string_view text, const std::string& name);

} // namespace eng
