#include "platform/audio/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/base/numbers.h"
#include "platform/base/words.h"

namespace eng {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 60.0;  // no sound of the game comes near this
constexpr double kMaxWork = 600.0;    // seconds of notes a sound renders, all voices and echoes
constexpr int kControlBlock = 64;     // pitch, duty, arpeggio and envelope move this often
constexpr double kMinAttack = 0.001;  // a note never starts with a step...
constexpr double kMinRelease = 0.004; // ...nor stops with one
constexpr float kLimiterKnee = 0.75f; // the mix is untouched up to here

enum class Wave { Square, Triangle, Saw, Sine, Noise };

struct Note {
    int step = 0;   // first step
    int length = 0; // in steps
    int pitch = 0;  // note number, A4 = 69
};

struct Voice {
    std::string name;
    int line = 0;
    Wave wave = Wave::Square;
    double duty = 0.5;
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;
    double gain = 0.3;
    double gate = 1.0;
    double slideSemis = 0.0, slideSeconds = 0.0;
    double vibDepth = 0.0, vibRate = 0.0, vibDelay = 0.0;
    double arpRate = 0.0;
    std::vector<double> arp;
    double pwmDepth = 0.0, pwmRate = 0.0;
    double lowpass = 0.0;
    int echoSteps = 0, echoCount = 0;
    double echoLevel = 0.0;
    int transpose = 0;
    int hit = 60;
    size_t firstNote = 0, noteCount = 0; // in the sound's notes
    int steps = 0;
    bool hasNotes = false; // a `notes` line was seen: settings are closed
};

struct Sound {
    bool loop = false;
    double volume = 1.0;
    double stepSeconds = 60.0 / 120.0 / 4.0;
    int bar = 0;
    std::vector<Voice> voices;
    std::vector<Note> notes; // voice after voice: a voice's notes all follow its `voice` line
    std::span<const Note> notesOf(const Voice& v) const {
        return {notes.data() + v.firstNote, v.noteCount};
    }
};

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

std::string quoted(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 2);
    out.append(1, '\'').append(word).append(1, '\'');
    return out;
}

// The words of a line one at a time, up to a word that starts a comment.
struct Words {
    const char* p;
    const char* end;
    std::string_view next() {
        while (p < end && isBlank(*p)) ++p;
        if (p == end || *p == '#') {
            p = end;
            return {};
        }
        const char* const word = p;
        while (p < end && !isBlank(*p)) ++p;
        return {word, static_cast<size_t>(p - word)};
    }
};

// std::llround for the plan's lengths, none of them negative: inline, as every note asks for a
// few of them.
int64_t roundHalfUp(double x) {
    const auto whole = static_cast<int64_t>(x);
    return x - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

double number(std::string_view word, int line, std::string_view what) {
    double value = 0.0;
    if (!parseNumber(word, value))
        fail(line, std::string(what) + " must be a number, not " + quoted(word));
    return value;
}

double numberIn(std::string_view word, int line, std::string_view what, double lo, double hi) {
    double value = number(word, line, what);
    if (value < lo || value > hi) {
        fail(line, std::string(what) + " must be between " + formatNumber(lo) + " and " +
                       formatNumber(hi) + ", not " + quoted(word));
    }
    return value;
}

int wholeIn(std::string_view word, int line, std::string_view what, int lo, int hi) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        fail(line, std::string(what) + " must be a whole number, not " + quoted(word));
    if (value < lo || value > hi)
        fail(line, std::string(what) + " must be between " + std::to_string(lo) + " and " +
                       std::to_string(hi) + ", not " + quoted(word));
    return value;
}

// A note name such as C4, F#3 or Bb2 as a note number; -1 when the word is no note name.
int noteNumber(std::string_view word) {
    if (word.size() < 2 || word.size() > 3) return -1;
    static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char letter = word[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return -1;
    int pitch = kLetters[letter - 'A'];
    size_t at = 1;
    if (word.size() == 3) {
        if (word[1] == '#')
            pitch += 1;
        else if (word[1] == 'b')
            pitch -= 1;
        else
            return -1;
        at = 2;
    }
    if (word[at] < '0' || word[at] > '9') return -1;
    return (word[at] - '0' + 1) * 12 + pitch;
}

void expectCount(const std::vector<std::string_view>& w, int line, size_t lo, size_t hi,
                 std::string_view usage) {
    size_t args = w.size() - 1;
    if (args < lo || args > hi) fail(line, "expected: " + std::string(usage));
}

class Parser {
  public:
    explicit Parser(Sound& sound) : sound_(sound) {
        sound_.voices.reserve(8); // a sound of the game has up to six
    }

    void line(std::string_view text, int line) {
        line_ = line;
        // The notes, most of a tune's text, are read word by word as they come; a setting is
        // read as its list of words.
        Words rest{text.data(), text.data() + text.size()};
        const std::string_view first = rest.next();
        if (first == "notes" && !sound_.voices.empty()) return notes(sound_.voices.back(), rest);
        words_.clear();
        for (std::string_view word = first; !word.empty(); word = rest.next())
            words_.push_back(word);
        const std::vector<std::string_view>& w = words_;
        if (w.empty()) return;
        std::string_view key = w[0];
        if (key == "voice") return startVoice(w);
        if (sound_.voices.empty()) return soundSetting(key, w);
        Voice& v = sound_.voices.back();
        if (key == "loop" || key == "volume" || key == "tempo" || key == "step" || key == "bar")
            fail(line_, quoted(key) + " is a setting of the whole sound: put it before the first "
                                      "voice");
        if (v.hasNotes)
            fail(line_, "the settings of voice " + quoted(v.name) + " go before its notes");
        voiceSetting(v, key, w);
    }

  private:
    void startVoice(const std::vector<std::string_view>& w) {
        expectCount(w, line_, 1, 1, "voice NAME");
        for (const Voice& other : sound_.voices)
            if (other.name == w[1]) fail(line_, "there is already a voice " + quoted(w[1]));
        holding_ = false;
        Voice& v = sound_.voices.emplace_back();
        v.name = std::string(w[1]);
        v.line = line_;
        v.firstNote = sound_.notes.size();
    }

    void soundSetting(std::string_view key, const std::vector<std::string_view>& w) {
        if (key == "loop") {
            expectCount(w, line_, 0, 1, "loop [on|off]");
            if (w.size() == 1 || w[1] == "on")
                sound_.loop = true;
            else if (w[1] == "off")
                sound_.loop = false;
            else
                fail(line_, "loop is 'on' or 'off', not " + quoted(w[1]));
        } else if (key == "volume") {
            expectCount(w, line_, 1, 1, "volume V");
            sound_.volume = numberIn(w[1], line_, "volume", 0.0, 1.0);
        } else if (key == "tempo") {
            expectCount(w, line_, 1, 2, "tempo BPM [STEPS_PER_BEAT]");
            double bpm = numberIn(w[1], line_, "tempo", 20.0, 1000.0);
            int perBeat = w.size() > 2 ? wholeIn(w[2], line_, "steps a beat", 1, 48) : 4;
            sound_.stepSeconds = 60.0 / bpm / perBeat;
        } else if (key == "step") {
            expectCount(w, line_, 1, 1, "step SECONDS");
            sound_.stepSeconds = numberIn(w[1], line_, "step", 0.001, 10.0);
        } else if (key == "bar") {
            expectCount(w, line_, 1, 1, "bar STEPS");
            sound_.bar = wholeIn(w[1], line_, "bar", 1, 256);
        } else if (key == "notes") {
            fail(line_, "notes need a voice: start one with 'voice NAME'");
        } else {
            fail(line_, "unknown setting " + quoted(key));
        }
    }

    void voiceSetting(Voice& v, std::string_view key, const std::vector<std::string_view>& w) {
        if (key == "wave") {
            expectCount(w, line_, 1, 2, "wave square|triangle|saw|sine|noise [DUTY]");
            std::string_view kind = w[1];
            if (kind == "square")
                v.wave = Wave::Square;
            else if (kind == "triangle")
                v.wave = Wave::Triangle;
            else if (kind == "saw")
                v.wave = Wave::Saw;
            else if (kind == "sine")
                v.wave = Wave::Sine;
            else if (kind == "noise")
                v.wave = Wave::Noise;
            else
                fail(line_,
                     "unknown wave " + quoted(kind) + " (square, triangle, saw, sine, noise)");
            if (w.size() > 2) {
                if (v.wave != Wave::Square) fail(line_, "only a square wave has a duty");
                v.duty = numberIn(w[2], line_, "duty", 0.01, 0.99);
            }
        } else if (key == "env") {
            expectCount(w, line_, 4, 4, "env ATTACK DECAY SUSTAIN RELEASE");
            v.attack = numberIn(w[1], line_, "attack", 0.0, 10.0);
            v.decay = numberIn(w[2], line_, "decay", 0.0, 10.0);
            v.sustain = numberIn(w[3], line_, "sustain", 0.0, 1.0);
            v.release = numberIn(w[4], line_, "release", 0.0, 10.0);
        } else if (key == "gain") {
            expectCount(w, line_, 1, 1, "gain G");
            v.gain = numberIn(w[1], line_, "gain", 0.0, 2.0);
        } else if (key == "gate") {
            expectCount(w, line_, 1, 1, "gate G");
            v.gate = numberIn(w[1], line_, "gate", 0.01, 1.0);
        } else if (key == "slide") {
            expectCount(w, line_, 2, 2, "slide SEMITONES SECONDS");
            v.slideSemis = numberIn(w[1], line_, "slide", -96.0, 96.0);
            v.slideSeconds = numberIn(w[2], line_, "slide time", 0.001, 60.0);
        } else if (key == "vibrato") {
            expectCount(w, line_, 2, 3, "vibrato DEPTH RATE [DELAY]");
            v.vibDepth = numberIn(w[1], line_, "vibrato depth", 0.0, 24.0);
            v.vibRate = numberIn(w[2], line_, "vibrato rate", 0.0, 100.0);
            v.vibDelay = w.size() > 3 ? numberIn(w[3], line_, "vibrato delay", 0.0, 60.0) : 0.0;
        } else if (key == "arp") {
            if (w.size() < 3) fail(line_, "expected: arp RATE OFFSET...");
            v.arpRate = numberIn(w[1], line_, "arpeggio rate", 0.1, 200.0);
            v.arp.clear();
            for (size_t i = 2; i < w.size(); ++i)
                v.arp.push_back(numberIn(w[i], line_, "arpeggio offset", -48.0, 48.0));
        } else if (key == "pwm") {
            expectCount(w, line_, 2, 2, "pwm DEPTH RATE");
            if (v.wave != Wave::Square) fail(line_, "pwm needs a square wave");
            v.pwmDepth = numberIn(w[1], line_, "pwm depth", 0.0, 0.49);
            v.pwmRate = numberIn(w[2], line_, "pwm rate", 0.0, 100.0);
        } else if (key == "lowpass") {
            expectCount(w, line_, 1, 1, "lowpass HZ");
            v.lowpass = numberIn(w[1], line_, "lowpass", 20.0, 20000.0);
        } else if (key == "echo") {
            expectCount(w, line_, 2, 3, "echo STEPS LEVEL [COUNT]");
            v.echoSteps = wholeIn(w[1], line_, "echo delay", 1, 256);
            v.echoLevel = numberIn(w[2], line_, "echo level", 0.0, 1.0);
            v.echoCount = w.size() > 3 ? wholeIn(w[3], line_, "echo count", 1, 8) : 1;
        } else if (key == "transpose") {
            expectCount(w, line_, 1, 1, "transpose SEMITONES");
            v.transpose = wholeIn(w[1], line_, "transpose", -48, 48);
        } else if (key == "hit") {
            expectCount(w, line_, 1, 1, "hit NOTE");
            int pitch = noteNumber(w[1]);
            if (pitch < 0)
                fail(line_, quoted(w[1]) + " is not a note (write it like C4, F#3, Bb2)");
            v.hit = pitch;
        } else {
            fail(line_, "unknown setting " + quoted(key));
        }
    }

    // A note token read: what playing it does to its voice.
    struct Step {
        enum Kind : uint8_t { Hold, Rest, Note };
        Kind kind = Hold;
        int length = 1; // of a rest or a note, in steps
        int pitch = 0;  // of a note, transposed
    };

    static bool isBarLine(std::string_view tok) { return tok.size() == 1 && tok[0] == '|'; }

    void notes(Voice& v, Words words) {
        v.hasNotes = true;
        const int maxSteps = static_cast<int>(kMaxSeconds / sound_.stepSeconds);
        const char* star = words.p; // where a repeat may be met next
        std::string_view word = words.next();
        while (!word.empty()) {
            // `*N` repeats the tokens after it up to the next bar line or the end of the line.
            int times = 1;
            std::string_view repeat;
            if (word.size() > 1 && word[0] == '*') {
                times = wholeIn(word.substr(1), line_, "the repeat count", 1, 256);
                repeat = word;
                word = words.next();
            }
            // Repeats start bars: one further on in this bar is refused before it is read.
            if (!word.empty() && star) {
                if (star < word.data())
                    star = static_cast<const char*>(std::memchr(
                        word.data(), '*', static_cast<size_t>(words.end - word.data())));
                if (star) refuseRepeatsIn(words, word);
            }
            if (times > 1 && (word.empty() || isBarLine(word)))
                fail(line_, "nothing to repeat after " + quoted(repeat));
            // The tokens are read once and played as often as the bar repeats: a drum bar
            // written once for a whole tune costs one reading.
            bar_.clear();
            for (; !word.empty() && !isBarLine(word); word = words.next()) {
                bar_.push_back(read(v, word));
                play(v, bar_.back(), maxSteps);
            }
            for (int t = 1; t < times; ++t)
                for (const Step& step : bar_) play(v, step, maxSteps);
            if (word.empty()) break;
            barLine(v);
            word = words.next();
        }
    }

    // The bar from `word` on, up to its bar line, holds no repeat.
    void refuseRepeatsIn(Words words, std::string_view word) const {
        for (; !word.empty() && !isBarLine(word); word = words.next())
            if (word[0] == '*' && word.size() > 1)
                fail(line_,
                     "a repeat " + quoted(word) + " goes at the start of a bar, after a '|'");
    }

    Step read(const Voice& v, std::string_view tok) const {
        // `.`: the note or rest before it lasts one step longer (most tokens of a tune).
        if (tok.size() == 1 && tok[0] == '.') {
            if (v.steps == 0) fail(line_, "'.' holds the step before it, but there is none yet");
            return {};
        }
        std::string_view head = tok;
        int length = 1;
        size_t colon = 0; // a token is a few characters: no call to look for its length
        while (colon < tok.size() && tok[colon] != ':') ++colon;
        if (colon < tok.size()) {
            head = tok.substr(0, colon);
            length = wholeIn(tok.substr(colon + 1), line_, "a length", 1, 4096);
        }
        if (head.size() == 1 && head[0] == '-') return {Step::Rest, length};
        const int pitch = head.size() == 1 && head[0] == 'x' ? v.hit : noteNumber(head);
        if (pitch < 0)
            fail(line_, quoted(tok) + " is not a note, hit, rest or hold (C4, F#3, x, -, .)");
        return {Step::Note, length, pitch + v.transpose};
    }

    // Inline and short: a tune plays thousands of these.
    [[gnu::always_inline]] void play(Voice& v, const Step& step, int maxSteps) {
        switch (step.kind) {
        case Step::Hold:
            if (holding_) sound_.notes.back().length += 1;
            v.steps += 1;
            break;
        case Step::Rest:
            holding_ = false;
            v.steps += step.length;
            break;
        case Step::Note:
            sound_.notes.push_back({v.steps, step.length, step.pitch});
            ++v.noteCount;
            holding_ = true;
            v.steps += step.length;
            break;
        }
        if (v.steps > maxSteps) tooLong(v);
    }

    [[noreturn, gnu::noinline]] void tooLong(const Voice& v) const {
        fail(line_, "voice " + quoted(v.name) + " runs past " +
                        std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    }

    void barLine(const Voice& v) const {
        if (sound_.bar > 0 && v.steps % sound_.bar != 0)
            fail(line_, "bar line at step " + std::to_string(v.steps) + " of voice " +
                            quoted(v.name) + " is not on a bar of " + std::to_string(sound_.bar) +
                            " steps");
    }

    Sound& sound_;
    std::vector<std::string_view> words_; // of the setting being read, kept from line to line
    std::vector<Step> bar_;               // the tokens of the bar being read
    int line_ = 0;
    bool holding_ = false; // the current voice's last token was a note: `.` lengthens it
};

// A cheap sine of one cycle's fraction p in [0, 1): two corrected parabolas, without branches so
// that a block of them vectorizes.
inline float sineOf(float p) {
    const float half = static_cast<float>(static_cast<int>(p * 2.0f)); // 0 or 1
    const float x = p * 2.0f - half;
    float y = 4.0f * x * (1.0f - x);
    y = y * (0.775f + 0.225f * y);
    return y * (1.0f - 2.0f * half);
}

// Oscillator state of one note.
struct Oscillator {
    float phase = 0.0f;
    float noise = 0.0f;
    uint32_t rng = 1u;
};

// Fills a block with wave `W`. The pitched waves compute each sample's phase from the block's
// start, so the samples do not wait on one another.
template <Wave W> void oscillate(Oscillator& o, float inc, float duty, float* out) {
    const float phase0 = o.phase;
    if constexpr (W == Wave::Noise) {
        float phase = phase0;
        for (int k = 0; k < kControlBlock; ++k) {
            phase += inc;
            if (phase >= 1.0f) {
                phase -= 1.0f;
                o.rng ^= o.rng << 13;
                o.rng ^= o.rng >> 17;
                o.rng ^= o.rng << 5;
                o.noise = static_cast<float>(static_cast<int32_t>(o.rng)) * (1.0f / 2147483648.0f);
            }
            out[k] = o.noise;
        }
        o.phase = phase;
    } else {
        // A zero-mean pulse: no offset that thumps as notes come and go.
        const float high = 2.0f * (1.0f - duty), low = -2.0f * duty;
        for (int k = 0; k < kControlBlock; ++k) {
            float p = phase0 + static_cast<float>(k) * inc;
            p -= static_cast<float>(static_cast<int>(p));
            if constexpr (W == Wave::Square)
                out[k] = p < duty ? high : low;
            else if constexpr (W == Wave::Triangle)
                out[k] = 1.0f - 4.0f * std::fabs(p - 0.5f);
            else if constexpr (W == Wave::Saw)
                out[k] = 2.0f * p - 1.0f;
            else
                out[k] = sineOf(p);
        }
        float next = phase0 + static_cast<float>(kControlBlock) * inc;
        o.phase = next - static_cast<float>(static_cast<int>(next));
    }
}

// The envelope of one note at sample `i`, from its attack through decay and sustain to the end of
// its release.
struct Envelope {
    int attackN = 1, held = 1, total = 2;
    double sustain = 0.0, decayRate = 0.0, releaseFrom = 0.0;
    double blockDecay = 0.0; // the decay over one control block
    int lastI = -1;          // the sample `lastTerm` belongs to
    double lastTerm = 1.0;

    double beforeRelease(int i) {
        if (i < attackN) return static_cast<double>(i) / attackN;
        // Block after block, the decay only needs a multiplication.
        double term = i - lastI == kControlBlock ? lastTerm * blockDecay
                                                 : std::exp(-decayRate * (i - attackN));
        if (term < 1e-9) term = 0.0;
        lastI = i;
        lastTerm = term;
        return sustain + (1.0 - sustain) * term;
    }
    double at(int i) {
        if (i < held) return beforeRelease(i);
        return std::max(0.0, releaseFrom * (1.0 - static_cast<double>(i - held) / (total - held)));
    }
};

// Renders one note of `v`, `held` samples and then its release, into `out` (which has room for
// `total` samples), with the voice's gain. Returns how many samples it wrote: a percussive note
// stops early once it has died away.
int renderNote(const Voice& v, int pitch, int held, int total, uint32_t seed, float* out) {
    const double sr = kSampleRate;
    Envelope envelope;
    envelope.attackN = std::max(1, static_cast<int>(std::max(v.attack, kMinAttack) * sr));
    envelope.held = held;
    envelope.total = total;
    envelope.sustain = v.sustain;
    // Decay is exponential and has all but settled (to 1/150) after `decay` seconds.
    envelope.decayRate = v.decay > 0.0 ? 5.0 / (v.decay * sr) : 1e9;
    envelope.blockDecay = std::exp(-envelope.decayRate * kControlBlock);
    envelope.releaseFrom = envelope.beforeRelease(held);
    const float gain = static_cast<float>(v.gain);

    Oscillator osc;
    osc.rng = seed ? seed : 1u;
    float wave[kControlBlock];
    double envStart = envelope.at(0);
    double lastSemis = -1.0, freq = 0.0;

    int block = 0;
    for (; block < total; block += kControlBlock) {
        const int count = std::min(kControlBlock, total - block);
        // A percussive note that has died away has nothing more to say.
        if (v.sustain == 0.0 && block > envelope.attackN && envStart < 1e-4) break;

        const double t = block / sr;
        double semis = pitch;
        if (v.slideSemis != 0.0) semis += v.slideSemis * std::min(1.0, t / v.slideSeconds);
        if (v.vibDepth > 0.0 && t >= v.vibDelay)
            semis += v.vibDepth * std::sin(2.0 * kPi * v.vibRate * (t - v.vibDelay));
        if (!v.arp.empty()) semis += v.arp[static_cast<size_t>(t * v.arpRate) % v.arp.size()];
        if (semis != lastSemis) freq = 440.0 * std::exp2((semis - 69.0) / 12.0);
        lastSemis = semis;
        double duty = v.duty;
        if (v.pwmDepth > 0.0) duty += v.pwmDepth * std::sin(2.0 * kPi * v.pwmRate * t);
        const float fduty = static_cast<float>(std::clamp(duty, 0.02, 0.98));
        // Noise changes value 16 times per cycle of its note; other waves run at the note.
        const float inc = v.wave == Wave::Noise ? static_cast<float>(std::min(1.0, freq * 16 / sr))
                                                : static_cast<float>(std::min(0.49, freq / sr));

        switch (v.wave) {
        case Wave::Square:
            oscillate<Wave::Square>(osc, inc, fduty, wave);
            break;
        case Wave::Triangle:
            oscillate<Wave::Triangle>(osc, inc, fduty, wave);
            break;
        case Wave::Saw:
            oscillate<Wave::Saw>(osc, inc, fduty, wave);
            break;
        case Wave::Sine:
            oscillate<Wave::Sine>(osc, inc, fduty, wave);
            break;
        case Wave::Noise:
            oscillate<Wave::Noise>(osc, inc, fduty, wave);
            break;
        }

        // The envelope moves in a straight line across the block.
        const double envEnd = envelope.at(block + count);
        const float e0 = static_cast<float>(envStart) * gain;
        const float de = static_cast<float>((envEnd - envStart) * gain) / static_cast<float>(count);
        envStart = envEnd;
        float* dst = out + block;
        if (count == kControlBlock) {
            // The common case, a whole block, in a loop the compiler can widen.
            for (int k = 0; k < kControlBlock; ++k)
                dst[k] = (e0 + de * static_cast<float>(k)) * wave[k];
        } else {
            for (int k = 0; k < count; ++k) dst[k] = (e0 + de * static_cast<float>(k)) * wave[k];
        }
    }
    return std::min(block, total);
}

// Adds `count` samples of `note`, times `level`, into `mix` from `start` on. In a loop, samples
// past the end continue at the start; a one-shot's mix is long enough for every note.
void addInto(float* mix, size_t mixSize, bool wrap, size_t start, const float* note, int count,
             float level) {
    size_t at = wrap ? start % mixSize : start;
    int done = 0;
    while (done < count) {
        const int run = static_cast<int>(std::min<size_t>(count - done, mixSize - at));
        float* dst = mix + at;
        const float* src = note + done;
        int k = 0;
        // Whole blocks through a local copy, which the compiler knows overlaps nothing, so the
        // adds are widened; then the rest one by one.
        for (; k + kControlBlock <= run; k += kControlBlock) {
            float chunk[kControlBlock];
            std::copy(src + k, src + k + kControlBlock, chunk);
            for (int j = 0; j < kControlBlock; ++j) dst[k + j] += level * chunk[j];
        }
        for (; k < run; ++k) dst[k] += level * src[k];
        done += run;
        at += run;
        if (at == mixSize) at = 0;
    }
}

// One-pole low-pass over one note, in place. Four samples are worked out together from the
// state before them, so each step waits on the one before it only once per four samples.
void lowpass(float* samples, int size, double cutoff) {
    const float c = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kSampleRate));
    const float b = 1.0f - c, b2 = b * b, b3 = b2 * b, b4 = b2 * b2;
    float y = 0.0f;
    int i = 0;
    for (; i + 4 <= size; i += 4) {
        const float u0 = c * samples[i], u1 = c * samples[i + 1];
        const float u2 = c * samples[i + 2], u3 = c * samples[i + 3];
        samples[i] = b * y + u0;
        samples[i + 1] = b2 * y + (b * u0 + u1);
        samples[i + 2] = b3 * y + (b2 * u0 + b * u1 + u2);
        y = b4 * y + (b3 * u0 + b2 * u1 + b * u2 + u3);
        samples[i + 3] = y;
    }
    for (; i < size; ++i) samples[i] = y = b * y + c * samples[i];
}

// Linear up to the knee, then a smooth bend that never reaches full scale.
inline float limit(float x) {
    float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    float bent = kLimiterKnee +
                 (1.0f - kLimiterKnee) * std::tanh((a - kLimiterKnee) / (1.0f - kLimiterKnee));
    return x < 0.0f ? -bent : bent;
}

// A description read and checked, with the length of the clip it makes.
struct Plan {
    Sound sound;
    double stepSamples = 0;
    size_t length = 0; // samples of the mix
    size_t sampleAt(int step) const { return static_cast<size_t>(roundHalfUp(step * stepSamples)); }
    static int releaseOf(const Voice& v) {
        return std::max(1, static_cast<int>(std::max(v.release, kMinRelease) * kSampleRate));
    }
    // Notes ring for their length times the gate, then release.
    void ringing(const Voice& v, const Note& n, int& held, int& total) const {
        const int releaseN = releaseOf(v);
        size_t span = sampleAt(n.step + n.length) - sampleAt(n.step);
        held = std::max(1, static_cast<int>(roundHalfUp(static_cast<double>(span) * v.gate)));
        total = held + releaseN;
    }
};

Plan plan(std::string_view text) {
    Plan p;
    Sound& sound = p.sound;
    // About what a tune's text holds, so that its notes seldom move as they come.
    sound.notes.reserve(text.size() / 4);
    Parser parser(sound);
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        parser.line(line, ++lineNo);
        pos = end + 1;
    }

    int longest = 0;
    for (const Voice& v : sound.voices) {
        if (v.noteCount == 0) fail(v.line, "voice " + quoted(v.name) + " has no notes");
        longest = std::max(longest, v.steps);
    }
    if (sound.voices.empty()) fail(std::max(lineNo, 1), "the sound has no voice: nothing to play");
    if (sound.loop) {
        for (const Voice& v : sound.voices)
            if (v.steps != longest)
                fail(v.line, "voice " + quoted(v.name) + " is " + std::to_string(v.steps) +
                                 " steps long but the loop is " + std::to_string(longest) +
                                 ": every voice of a loop must fill it");
    }

    p.stepSamples = sound.stepSeconds * kSampleRate;
    // One-shots end when the last note has faded; a loop is exactly its pattern, and its notes'
    // tails wrap around to the start.
    p.length = p.sampleAt(longest);
    // Samples rendered and mixed in all, echoes included: many long voices would keep the start
    // of the game waiting as surely as one endless one.
    // A loop is as long as its pattern, so its notes matter only to that cap, and only when the
    // most its voices could make comes near it: a note rings at most its span and one sample,
    // then its release, and a voice's notes never overlap.
    if (sound.loop) {
        uint64_t most = 0;
        for (const Voice& v : sound.voices)
            most += (p.sampleAt(v.steps) +
                     v.noteCount * (1 + static_cast<uint64_t>(Plan::releaseOf(v)))) *
                    (1 + static_cast<uint64_t>(v.echoCount));
        if (p.length > 0 && most <= static_cast<uint64_t>(kMaxWork * kSampleRate)) return p;
    }
    double work = 0;
    for (const Voice& v : sound.voices) {
        for (const Note& n : sound.notesOf(v)) {
            int held = 0, total = 0;
            p.ringing(v, n, held, total);
            work += static_cast<double>(total) * (1 + v.echoCount);
            if (sound.loop) continue;
            const size_t end =
                p.sampleAt(n.step + v.echoCount * v.echoSteps) + static_cast<size_t>(total);
            // The cap holds for the whole sound: its echoes and last release ring within it.
            if (end > static_cast<size_t>(kMaxSeconds * kSampleRate))
                fail(v.line, "voice " + quoted(v.name) + " rings past " +
                                 std::to_string(static_cast<int>(kMaxSeconds)) +
                                 " seconds with its echoes and release");
            p.length = std::max(p.length, end);
        }
        if (work > kMaxWork * kSampleRate)
            fail(v.line, "the voices up to " + quoted(v.name) + " make more than " +
                             std::to_string(static_cast<int>(kMaxWork)) +
                             " seconds of notes and echoes to render");
    }
    if (p.length == 0) fail(std::max(lineNo, 1), "the sound is empty");
    return p;
}

} // namespace

AudioClip planClip(std::string_view text, const std::string& name) {
    const Plan p = plan(text);
    AudioClip clip;
    clip.name = name;
    clip.loop = p.sound.loop;
    clip.volume = static_cast<float>(p.sound.volume);
    clip.plannedLength = p.length;
    return clip;
}

AudioClip synthesize(std::string_view text, const std::string& name) {
    const Plan p = plan(text);
    const Sound& sound = p.sound;
    const size_t length = p.length;
    std::vector<float> mix(length, 0.0f);
    std::vector<float> voiceMix; // for voices that are filtered as a whole
    int longestNote = 0;         // samples of the longest ringing note
    for (const Voice& v : sound.voices)
        for (const Note& n : sound.notesOf(v)) {
            int held = 0, total = 0;
            p.ringing(v, n, held, total);
            longestNote = std::max(longestNote, total);
        }
    std::vector<float> noteBuffer(static_cast<size_t>(longestNote));
    for (size_t vi = 0; vi < sound.voices.size(); ++vi) {
        const Voice& v = sound.voices[vi];
        const std::span<const Note> notes = sound.notesOf(v);
        for (size_t ni = 0; ni < notes.size(); ++ni) {
            const Note& n = notes[ni];
            int held = 0, total = 0;
            p.ringing(v, n, held, total);
            // In a loop a note cannot ring over itself.
            if (sound.loop && static_cast<size_t>(total) > length) {
                total = static_cast<int>(length);
                held = std::min(held, total - 1);
            }
            uint32_t seed = static_cast<uint32_t>((vi + 1) * 0x9E3779B9u) ^
                            static_cast<uint32_t>((ni + 1) * 0x85EBCA6Bu);
            const int count = renderNote(v, n.pitch, held, total, seed, noteBuffer.data());
            if (v.lowpass > 0.0) lowpass(noteBuffer.data(), count, v.lowpass);
            double level = 1.0;
            for (int e = 0; e <= v.echoCount; ++e, level *= v.echoLevel)
                addInto(mix.data(), length, sound.loop, p.sampleAt(n.step + e * v.echoSteps),
                        noteBuffer.data(), count, static_cast<float>(level));
        }
    }

    AudioClip clip;
    clip.name = name;
    clip.loop = sound.loop;
    clip.volume = static_cast<float>(sound.volume);
    clip.plannedLength = length;
    clip.samples.resize(length);
    // Most samples sit below the limiter's knee; bend only the ones above it.
    for (size_t i = 0; i < length; i += kControlBlock) {
        const size_t end = std::min(length, i + kControlBlock);
        bool over = false;
        for (size_t k = i; k < end; ++k) over |= std::fabs(mix[k]) > kLimiterKnee;
        if (over)
            for (size_t k = i; k < end; ++k) mix[k] = limit(mix[k]);
    }
    // Offset to positive so that truncation rounds to the nearest step.
    auto toPcm = [](float x) {
        return static_cast<int16_t>(static_cast<int>(x * 32767.0f + 32768.5f) - 32768);
    };
    size_t i = 0;
    for (; i + kControlBlock <= length; i += kControlBlock) {
        int16_t chunk[kControlBlock];
        for (int k = 0; k < kControlBlock; ++k) chunk[k] = toPcm(mix[i + k]);
        std::copy(chunk, chunk + kControlBlock, clip.samples.data() + i);
    }
    for (; i < length; ++i) clip.samples[i] = toPcm(mix[i]);
    // A one-shot ends with its last audible sample.
    if (!clip.loop) {
        size_t end = clip.samples.size();
        while (end > 1 && clip.samples[end - 1] == 0) --end;
        clip.samples.resize(end);
    }
    return clip;
}

} // namespace eng
