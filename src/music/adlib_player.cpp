/*
 * Turns MIDI-style events into register writes for an OPL2 sound chip and passes each write to
 * ImfCreator. A voice is linked either into the pool of free voices or into the list of the
 * channel that plays it. NoteOn takes one from the pool, loads its timbre, volume and pitch in
 * that order and so starts it; ReleaseNote ends the note and returns the voice to the pool's tail.
 * Reserved voices stay out of the pool. Init has to run before notes are played, as it sets up the
 * chip and fills the pool.
 */
#include "music/adlib_player.h"

#include <algorithm>
#include <string>

#include "base/log.h"
#include "platform/resources.h"

namespace {
// The key-on bit, placed so that a pitch shifted right by 8 carries it as 0x20 for register 0xB0 +
// voice.
constexpr int kKeyOn = 0x2000;
constexpr int kPort = 0x388;

std::string Num(int v) { return std::to_string(v); }

// The start of a note's log line, made only when a line is written.
std::string NoteText(const char* event, int channel, int key, int velocity) {
  // The parenthesis stays open; callers append the closing one with their reason.
  return std::string("AdlibPlayer :: ") + event + "(channel=" + Num(channel) + ", key=" + Num(key) +
         ", velocity=" + Num(velocity);
}
}  // namespace

// --- voice list ------------------------------------------------------------------

bool TVoiceList::Contains(const TVoice* voice) const {
  for (const TVoice* v = _start; v; v = v->_next)
    if (v == voice) return true;
  return false;
}

// A voice has a single pair of links, so it must be taken out of one list before it is added to
// another. Contains looks at this list only and would not notice the other one.
void TVoiceList::AddToTail(TVoice* voice) {
  if (!voice || Contains(voice)) return;
  voice->_prev = _end;
  voice->_next = nullptr;
  if (_end)
    _end->_next = voice;
  else
    _start = voice;
  _end = voice;
}

// The membership test matters: unlinking a voice that belongs elsewhere would change this list's
// ends and the other list's links.
void TVoiceList::Remove(TVoice* voice) {
  if (!voice || !Contains(voice)) return;
  if (voice->_prev)
    voice->_prev->_next = voice->_next;
  else
    _start = voice->_next;
  if (voice->_next)
    voice->_next->_prev = voice->_prev;
  else
    _end = voice->_prev;
  voice->_next = voice->_prev = nullptr;
}

// --- tables ------------------------------------------------------------------------

const int TAdLibPlayer::slotVoice[9][2] = {{0, 3},  {1, 4},   {2, 5},   {6, 9},  {7, 10},
                                           {8, 11}, {12, 15}, {13, 16}, {14, 17}};
// Maps an operator slot to its register offset, which has gaps after each group of six. Voice 3
// uses slots 6 and 9, so offsets 8 and 11, and its level registers are 0x48 and 0x4B.
const int TAdLibPlayer::offsetSlot[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};

// Frequency numbers within one octave: a column per semitone, a row per 1/32 semitone of detune.
// The first column climbs from 343 to 362 over the 32 rows, just short of the next semitone's 363.
const int TAdLibPlayer::NotePitch[32][12] = {
    {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647},
    {343, 363, 385, 408, 432, 458, 485, 514, 544, 578, 612, 648},
    {344, 364, 386, 409, 433, 459, 486, 515, 545, 579, 613, 649},
    {344, 364, 387, 410, 434, 460, 487, 516, 546, 580, 614, 650},
    {345, 365, 387, 410, 435, 461, 488, 517, 547, 581, 615, 651},
    {346, 366, 388, 411, 435, 462, 489, 518, 548, 582, 616, 652},
    {346, 366, 389, 412, 436, 462, 490, 519, 549, 583, 617, 654},
    {347, 367, 389, 413, 437, 463, 491, 520, 550, 584, 618, 655},
    {347, 368, 390, 413, 438, 464, 492, 521, 551, 585, 619, 656},
    {348, 368, 391, 414, 439, 465, 492, 522, 552, 586, 621, 657},
    {349, 369, 392, 415, 439, 466, 493, 523, 553, 587, 622, 658},
    {349, 370, 392, 416, 440, 467, 494, 524, 554, 588, 623, 659},
    {350, 370, 393, 416, 441, 468, 495, 525, 555, 589, 624, 661},
    {351, 371, 394, 417, 442, 468, 496, 526, 556, 590, 625, 662},
    {351, 372, 394, 418, 443, 469, 497, 527, 557, 591, 626, 663},
    {352, 372, 395, 419, 443, 470, 498, 528, 558, 592, 627, 664},
    {353, 373, 396, 419, 444, 471, 499, 529, 559, 593, 628, 665},
    {353, 374, 396, 420, 445, 472, 500, 530, 560, 594, 630, 667},
    {354, 374, 397, 421, 446, 473, 501, 530, 561, 596, 631, 668},
    {354, 375, 398, 422, 447, 473, 501, 531, 562, 597, 632, 669},
    {355, 376, 399, 422, 447, 474, 502, 532, 563, 598, 633, 670},
    {356, 377, 399, 423, 448, 475, 503, 533, 565, 599, 634, 671},
    {356, 377, 400, 424, 449, 476, 504, 534, 566, 600, 635, 673},
    {357, 378, 401, 425, 450, 477, 505, 535, 567, 601, 636, 674},
    {358, 379, 402, 426, 451, 478, 506, 536, 568, 602, 638, 675},
    {358, 379, 402, 426, 451, 479, 507, 537, 569, 603, 639, 676},
    {359, 380, 403, 427, 452, 480, 508, 538, 570, 604, 640, 678},
    {360, 381, 404, 428, 453, 480, 509, 539, 571, 605, 641, 679},
    {360, 381, 404, 429, 454, 481, 510, 540, 572, 606, 642, 680},
    {361, 382, 405, 429, 455, 482, 511, 541, 573, 608, 643, 681},
    {362, 383, 406, 430, 456, 483, 511, 542, 574, 609, 644, 683},
    {362, 383, 407, 431, 456, 484, 512, 543, 575, 610, 646, 684},
};

// Read once and kept. A resource that cannot be opened gives an empty bank, which
// RegisterTimbreBank refuses and LoadTimbreBank reports as false.
const std::vector<uint8_t>& DefaultTimbreBank() {
  static const std::vector<uint8_t> bank = [] {
    auto stream = OpenResource("timbre.dat");
    return stream ? ReadAllBytes(*stream) : std::vector<uint8_t>();
  }();
  return bank;
}

bool LoadTimbreBank() { return DefaultTimbreBank().size() == static_cast<size_t>(TAdLibPlayer::kTimbreBankSize); }

// --- the driver --------------------------------------------------------------------

TAdLibPlayer::TAdLibPlayer() : ImfCreator(std::make_unique<TImfCreator>()) {
  for (int v = 0; v < 18; ++v) Voices[static_cast<size_t>(v)].num = v;
  // The octave goes above the ten bits of the frequency number: octave 4 is 0x1000.
  for (int b = 0; b < 8; ++b) OctavePitch[static_cast<size_t>(b)] = b << 10;
  CalcPitchInfo();
  RegisterTimbreBank(DefaultTimbreBank());
  ImfCreator->Put(0, 0);
}

// A bank that is too short is refused before anything is copied, so the previous timbres stay.
// Extra bytes at the end are ignored.
bool TAdLibPlayer::RegisterTimbreBank(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < static_cast<size_t>(kTimbreBankSize)) return false;
  for (size_t t = 0; t < 256; ++t) {
    const uint8_t* r = bytes.data() + t * kTimbreRecordSize;
    TTimbre& tb = TimbreBank[t];
    // The operator parameters come in pairs, modulator first, then carrier.
    for (size_t op = 0; op < 2; ++op) {
      tb.SAVEK[op] = r[0 + op];
      tb.Level[op] = r[2 + op];
      tb.Env1[op] = r[4 + op];
      tb.Env2[op] = r[6 + op];
      tb.Wave[op] = r[8 + op];
    }
    tb.Feedback = r[10];
    // Transpose and Velocity are signed bytes: 0xF4 means -12.
    tb.Transpose = static_cast<int8_t>(r[11]);
    tb.Velocity = static_cast<int8_t>(r[12]);
  }
  return true;
}

// Reset overwrites the chip's registers, and ResetVoices then forgets which timbres were loaded.
// Without the second step SetVoiceTimbre would take a voice's old patch as still present and skip
// loading it.
void TAdLibPlayer::Init() {
  CalcPitchInfo();
  Reset();
  ResetVoices();
}

// Covers notes 0 to 95, eight octaves; SetVoicePitch clamps to the same range before it looks up.
void TAdLibPlayer::CalcPitchInfo() {
  for (int n = 0; n < 96; ++n) {
    NoteMod12[static_cast<size_t>(n)] = n % 12;
    NoteDiv12[static_cast<size_t>(n)] = n / 12;
  }
}

void TAdLibPlayer::SendOutput(int, int reg, int value) { SendOutputToPort(kPort, reg, value); }

void TAdLibPlayer::SendOutputToPort(int, int reg, int value) { ImfCreator->Put(reg & 0xFF, value & 0xFF); }

void TAdLibPlayer::Reset() {
  SendOutput(0, 0x01, 0x20);  // wave-select enable
  SendOutput(0, 0x08, 0);
  SendOutput(0, 0xBD, 0);  // melodic mode
  FlushCard(kPort);
}

// Silences each voice that is not reserved: key off, fastest envelope rates and, through 0xFF in
// the level registers, the strongest attenuation.
void TAdLibPlayer::FlushCard(int port) {
  for (int v = 0; v < kVoices; ++v) {
    if (VoiceReserved[static_cast<size_t>(v)]) continue;
    int mod = offsetSlot[slotVoice[v][0]];
    int car = offsetSlot[slotVoice[v][1]];
    SendOutput(port, 0xA0 + v, 0);
    SendOutput(port, 0xB0 + v, 0);
    SendOutput(port, 0xE0 + mod, 0);
    SendOutput(port, 0xE0 + car, 0);
    SendOutput(port, 0x60 + mod, 0xFF);
    SendOutput(port, 0x60 + car, 0xFF);
    SendOutput(port, 0x80 + mod, 0xFF);
    SendOutput(port, 0x80 + car, 0xFF);
    SendOutput(port, 0x40 + mod, 0xFF);
    SendOutput(port, 0x40 + car, 0xFF);
  }
}

// Resets the bookkeeping only and writes no register. The pool is filled in voice order, so the
// first notes take the lowest free voices. Reserved voices are left as they are.
void TAdLibPlayer::ResetVoices() {
  Voice_Pool.Clear();
  for (int v = 0; v < kVoices; ++v) {
    if (VoiceReserved[static_cast<size_t>(v)]) continue;
    TVoice& voice = Voices[static_cast<size_t>(v)];
    voice._next = voice._prev = nullptr;
    voice.num = v;
    voice.key = 0;
    voice.velocity = 0;
    voice.channel = -1;
    // No patch has this number, so the next note on this voice loads its timbre in full.
    voice.timbre = -1;
    voice.port = 0;
    voice.status = 0;
    Voice_Pool.AddToTail(&voice);
  }
  for (auto& ch : Channels) {
    ch.Voices.Clear();
    ch.Timbre = 0;
    ch.PitchBend = 0;
    ch.KeyOffset = 0;
    ch.KeyDetune = 0;
    ch.Volume = 90;
    ch.Pan = 64;
    ch.RPN = 0;
    // In hundredths of a semitone; it has to equal the semitones times 100 plus the hundreds, here
    // 2 * 100 + 0.
    ch.PitchBendRange = 200;
    ch.PitchBendSemiTones = 2;
    ch.PitchBendHundreds = 0;
  }
}

// Takes a voice out of use for notes. Returns 0 on success, -1 for a number out of range and -2
// when the voice is already reserved.
int TAdLibPlayer::ReserveVoice(int v) {
  if (v < 0 || v >= kVoices) return -1;
  TVoice& voice = Voices[static_cast<size_t>(v)];
  if (VoiceReserved[static_cast<size_t>(v)]) return -2;
  // This voice itself is released: a key-off by channel and key would take
  // the channel's oldest voice with that key, which may be another one, and
  // leave the reserved voice sounding and later back in the pool.
  if (voice.status != 0) ReleaseNote(voice);
  VoiceReserved[static_cast<size_t>(v)] = 1;
  // Comes after the release above, which has just put a sounding voice back into the pool.
  Voice_Pool.Remove(&voice);
  return 0;
}

// Returns the same codes as ReserveVoice, with -2 for a voice that is not reserved.
int TAdLibPlayer::ReleaseVoice(int v) {
  if (v < 0 || v >= kVoices) return -1;
  if (!VoiceReserved[static_cast<size_t>(v)]) return -2;
  VoiceReserved[static_cast<size_t>(v)] = 0;
  Voice_Pool.AddToTail(&Voices[static_cast<size_t>(v)]);
  return 0;
}

// Prefers a free voice that already holds the timbre, which saves loading it. Otherwise it takes
// the head of the pool, the voice that has been free longest, since releases append at the tail.
// With voice 2 holding timbre 5 and voice 4 holding 9, a request for 9 gives voice 4 and one for 7
// gives voice 2.
int TAdLibPlayer::AllocVoice(int timbre) {
  if (Voice_Pool.Empty()) return -1;
  TVoice* chosen = Voice_Pool._start;
  for (TVoice* v = Voice_Pool._start; v; v = v->_next) {
    if (v->timbre == timbre) {
      chosen = v;
      break;
    }
  }
  Voice_Pool.Remove(chosen);
  return chosen->num;
}

int TAdLibPlayer::GetVoice(int channel, int key) {
  if (channel < 0 || channel >= kChannels) return -1;
  for (TVoice* v = Channels[static_cast<size_t>(channel)].Voices._start; v; v = v->_next)
    if (v->key == key) return v->num;
  return -1;
}

bool TAdLibPlayer::ChannelIgnored(int channel) const {
  return channel < 0 || channel >= kChannels || channel > AL_MaxMidiChannel;
}

// Percussion picks its timbre by key from the upper half of the bank, so key 35 uses patch 163;
// other channels use their program. The voice must belong to a channel, as its number is used as
// an index.
int TAdLibPlayer::VoicePatch(const TVoice& voice) const {
  if (voice.channel == kPercussionChannel) return voice.key + 128;
  return Channels[static_cast<size_t>(voice.channel)].Timbre;
}

void TAdLibPlayer::NoteOn(int channel, int key, int velocity) {
  // Counts each call, including those that are ignored or that have velocity 0.
  ++NotesTotal;
  auto what = [&] { return NoteText("NoteOn", channel, key, velocity); };
  if (ChannelIgnored(channel)) {
    ++IgnoredNotes;
    LogLine(what() + ") is ignored (channel number too large)");
    return;
  }
  // By MIDI convention a note on with velocity 0 is a note off.
  if (velocity == 0) {
    NoteOff(channel, key, 0);
    return;
  }
  // Drum keys index the bank at 128 + key; a key outside 0..127 has no timbre.
  if (channel == kPercussionChannel && (key < 0 || key > 127)) {
    ++IgnoredNotes;
    LogLine(what() + ") is ignored (no timbre for that key)");
    return;
  }
  TAChannel& ch = Channels[static_cast<size_t>(channel)];
  // A repeat of a key that still sounds here ends that note first: a note
  // off frees one voice per key, so a second voice would sound to the end.
  if (int same = GetVoice(channel, key); same >= 0) ReleaseNote(Voices[static_cast<size_t>(same)]);
  int v = AllocVoice(ch.Timbre);
  if (v < 0) {
    // With the pool empty, the oldest drum note gives way; its voice returns to the pool, where
    // the second AllocVoice finds it. If no drum sounds, the new note is dropped.
    TAChannel& drums = Channels[kPercussionChannel];
    if (!drums.Voices.Empty()) {
      LogLine(what() + ") killed the percussive track");
      NoteOff(kPercussionChannel, drums.Voices._start->key, 0);
      ++KilledNotes;
      v = AllocVoice(ch.Timbre);
    }
  }
  if (v < 0) {
    ++IgnoredNotes;
    LogLine(what() + ") is ignored (no voice available)");
    return;
  }
  TVoice& voice = Voices[static_cast<size_t>(v)];
  voice.key = key;
  voice.channel = channel;
  voice.velocity = velocity;
  voice.status = kKeyOn;
  ch.Voices.AddToTail(&voice);
  // The order matters. The timbre supplies the levels that the volume is computed from, and the
  // pitch comes last because it writes the key-on bit and so starts the note.
  SetVoiceTimbre(v);
  SetVoiceVolume(v);
  SetVoicePitch(v);
}

void TAdLibPlayer::ReleaseNote(TVoice& voice) {
  voice.status = 0;
  SendOutput(0, 0xB0 + voice.num, voice.pitchleft >> 8);  // key off; block and frequency stay for the release
  // The voice leaves the channel's list before it joins the pool, since both lists use the same
  // links. Its timbre number stays, so that AllocVoice can match it later.
  if (voice.channel >= 0 && voice.channel < kChannels)
    Channels[static_cast<size_t>(voice.channel)].Voices.Remove(&voice);
  Voice_Pool.AddToTail(&voice);
}

// The velocity is used for the log line only.
void TAdLibPlayer::NoteOff(int channel, int key, int velocity) {
  auto what = [&] { return NoteText("NoteOff", channel, key, velocity); };
  if (ChannelIgnored(channel)) {
    LogLine(what() + ") is ignored (channel number too large)");
    return;
  }
  int v = GetVoice(channel, key);
  if (v < 0) {
    LogLine(what() + ") is ignored (no voice plays that note)");
    return;
  }
  ReleaseNote(Voices[static_cast<size_t>(v)]);
}

void TAdLibPlayer::AllNotesOff(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  // Each NoteOff must unlink the head voice for the loop to end, so the channel has to be one that
  // ChannelIgnored lets through; ControlChange checks that before it calls here.
  TVoiceList& list = Channels[static_cast<size_t>(channel)].Voices;
  while (!list.Empty()) NoteOff(channel, list._start->key, 0);
}

void TAdLibPlayer::SetVoiceTimbre(int v) {
  TVoice& voice = Voices[static_cast<size_t>(v)];
  int patch = VoicePatch(voice);
  // A voice that already holds the patch needs no register writes; its stored levels are still
  // valid.
  if (patch < 0 || patch > 255 || voice.timbre == patch) return;
  voice.timbre = patch;
  const TTimbre& t = TimbreBank[static_cast<size_t>(patch)];
  int modSlot = slotVoice[v][0], carSlot = slotVoice[v][1];
  int mod = offsetSlot[modSlot], car = offsetSlot[carSlot];

  // Stored the other way round from the chip, which counts attenuation: here a larger value is
  // louder. A level byte of 0x4A gives 63 - 10 = 53, with key scaling 0x40 kept apart.
  VoiceLevel[modSlot][0] = 63 - (t.Level[0] & 63);
  VoiceKsl[modSlot][0] = t.Level[0] & 0xC0;
  SendOutput(0, 0xA0 + v, 0);
  // The voice is keyed off before its operators change.
  SendOutput(0, 0xB0 + v, 0);
  SendOutput(0, 0x80 + mod, 0xFF);  // fast release while the operator is changed
  SendOutput(0, 0x60 + mod, t.Env1[0]);
  SendOutput(0, 0x80 + mod, t.Env2[0]);
  SendOutput(0, 0x20 + mod, t.SAVEK[0]);
  SendOutput(0, 0xE0 + mod, t.Wave[0]);
  SendOutput(0, 0x40 + mod, t.Level[0]);
  SendOutput(0, 0xC0 + v, t.Feedback);

  VoiceLevel[carSlot][0] = 63 - (t.Level[1] & 63);
  VoiceKsl[carSlot][0] = t.Level[1] & 0xC0;
  SendOutput(0, 0x40 + car, 63);  // silent until SetVoiceVolume sets the level
  SendOutput(0, 0x80 + car, 0xFF);
  SendOutput(0, 0x60 + car, t.Env1[1]);
  SendOutput(0, 0x80 + car, t.Env2[1]);
  SendOutput(0, 0x20 + car, t.SAVEK[1]);
  SendOutput(0, 0xE0 + car, t.Wave[1]);
}

void TAdLibPlayer::SetVoiceVolume(int v) {
  TVoice& voice = Voices[static_cast<size_t>(v)];
  if (voice.timbre < 0 || voice.timbre > 255 || voice.channel < 0 || voice.channel >= kChannels) return;
  const TTimbre& t = TimbreBank[static_cast<size_t>(voice.timbre)];
  // The cap at 127 keeps the result within the six level bits: with volume 127 the most is (63 *
  // 255 * 127) >> 15 = 62.
  int64_t vel = std::min<int64_t>(static_cast<int64_t>(voice.velocity) + t.Velocity, 127);
  int64_t volume = Channels[static_cast<size_t>(voice.channel)].Volume;
  auto setLevel = [&](int slot) {
    // Voice level 63, velocity 100 without a timbre offset and volume 90 give (63 * 228 * 90) >>
    // 15 = 39. Flipping the six bits turns that into the attenuation 24, and the key scaling bits
    // are added back.
    int64_t level = (static_cast<int64_t>(VoiceLevel[slot][0]) * (vel + 128) * volume) >> 15;
    SendOutput(0, 0x40 + offsetSlot[slot], static_cast<int>((level ^ 63) | VoiceKsl[slot][0]));
  };
  // The carrier is heard in either mode. In FM mode the modulator's level shapes the tone, so it
  // keeps what SetVoiceTimbre wrote.
  setLevel(slotVoice[v][1]);
  if (t.Feedback & 1) setLevel(slotVoice[v][0]);  // additive: the modulator sounds too
}

// Key 69 with no transpose or bend gives note 57, octave 4 and semitone 9, so 0x1000 | 577 =
// 0x1241. With the key-on bit that is 0x3241, sent as 0x41 and 0x32.
void TAdLibPlayer::SetVoicePitch(int v) {
  TVoice& voice = Voices[static_cast<size_t>(v)];
  if (voice.channel < 0 || voice.channel >= kChannels) return;
  const TAChannel& ch = Channels[static_cast<size_t>(voice.channel)];
  int64_t n;
  if (voice.channel == kPercussionChannel) {
    if (voice.key < 0 || voice.key > 127) return;
    // A drum sounds at the fixed note of its timbre; the key only selects the timbre.
    n = TimbreBank[static_cast<size_t>(voice.key) + 128].Transpose;
  } else {
    n = static_cast<int64_t>(voice.key) + TimbreBank[static_cast<size_t>(ch.Timbre & 0xFF)].Transpose;
  }
  n += static_cast<int64_t>(ch.KeyOffset) - 12;
  // Notes outside the eight octaves stick at the lowest or highest one; otherwise the lookups
  // would leave their tables.
  n = std::clamp<int64_t>(n, 0, 95);
  int pitch = OctavePitch[static_cast<size_t>(NoteDiv12[static_cast<size_t>(n)])] |
              NotePitch[ch.KeyDetune & 31][NoteMod12[static_cast<size_t>(n)]];
  // Kept without the key-on bit, so that ReleaseNote can write it back to end the note at the same
  // pitch.
  voice.pitchleft = pitch;
  pitch |= voice.status;
  SendOutput(0, 0xA0 + v, pitch & 0xFF);
  SendOutput(0, 0xB0 + v, pitch >> 8);
}

void TAdLibPlayer::SetChannelVolume(int channel, int volume) {
  if (channel < 0 || channel >= kChannels) return;
  TAChannel& ch = Channels[static_cast<size_t>(channel)];
  // SetVoiceVolume relies on this range; a larger volume could overflow the level bits. Notes
  // already sounding are updated as well.
  ch.Volume = std::clamp(volume, 0, 127);
  for (TVoice* v = ch.Voices._start; v; v = v->_next) SetVoiceVolume(v->num);
}

void TAdLibPlayer::SetChannelPan(int channel, int pan) {
  if (channel < 0 || channel >= kChannels || channel == kPercussionChannel) return;
  Channels[static_cast<size_t>(channel)].Pan = pan;
}

void TAdLibPlayer::SetChannelDetune(int channel, int detune) {
  if (channel < 0 || channel >= kChannels) return;
  Channels[static_cast<size_t>(channel)].Detune = detune;
}

void TAdLibPlayer::ControlChange(int channel, int number, int value) {
  if (ChannelIgnored(channel)) {
    LogLine("AdlibPlayer :: ControlChange(" + Num(channel) + ", " + Num(number) + ", " + Num(value) +
            ") is ignored (channel number too large)");
    return;
  }
  TAChannel& ch = Channels[static_cast<size_t>(channel)];
  switch (number) {
    case 7:
      SetChannelVolume(channel, value);
      break;
    case 10:
      SetChannelPan(channel, value);
      break;
    case 94:
      SetChannelDetune(channel, value);
      break;
    case 123:
      AllNotesOff(channel);
      break;
    case 121:
      // Reaches beyond this channel: ResetVoices puts the pool and the settings of all channels
      // back to their defaults.
      ResetVoices();
      SetChannelVolume(channel, 90);
      SetChannelPan(channel, 64);
      SetChannelDetune(channel, 0);
      break;
    case 100:
      // The two halves are only compared with 0 together; parameter 0 is the pitch bend range, the
      // one that controllers 6 and 38 set here.
      ch.RPN = (ch.RPN & 0xFF) | ((value & 0xFF) << 8);
      break;
    case 101:
      ch.RPN = (ch.RPN & 0xFF00) | (value & 0xFF);
      break;
    case 6:
      if (ch.RPN == 0) {
        // A value of 12 with no hundreds makes the range 1200. It takes effect at the next
        // SetPitchBend.
        ch.PitchBendSemiTones = value;
        ch.PitchBendRange = ch.PitchBendSemiTones * 100 + ch.PitchBendHundreds;
      }
      break;
    case 38:
      if (ch.RPN == 0) {
        ch.PitchBendHundreds = value;
        ch.PitchBendRange = ch.PitchBendSemiTones * 100 + ch.PitchBendHundreds;
      }
      break;
    default:
      break;
  }
}

void TAdLibPlayer::ProgramChange(int channel, int program) {
  if (ChannelIgnored(channel)) {
    LogLine("AdlibPlayer :: ProgramChange(" + Num(channel) + ", " + Num(program) +
            ") is ignored (channel number too large)");
    return;
  }
  // The mask keeps programs in the lower half of the bank, away from the drums. The patch is
  // loaded by the channel's next note.
  Channels[static_cast<size_t>(channel)].Timbre = program & 127;
}

void TAdLibPlayer::SetPitchBend(int channel, int lsb, int msb) {
  if (ChannelIgnored(channel)) {
    LogLine("AdlibPlayer :: SetPitchBend(" + Num(channel) + ", " + Num(lsb) + ", " + Num(msb) +
            ") is ignored (channel number too large)");
    return;
  }
  TAChannel& ch = Channels[static_cast<size_t>(channel)];
  ch.PitchBend = lsb + msb * 256;
  // The bend in 1/32 semitones, counted from the lowest position. With range 200 the centre, msb
  // 64 and lsb 0, gives 16384 * 200 / 51200 = 64, hence offset 64 / 32 - 2 = 0 and detune 0. An
  // msb of 80 gives 80: offset 0 and detune 16, half a semitone up.
  int64_t total = static_cast<int64_t>(ch.PitchBend) * ch.PitchBendRange / 51200;
  ch.KeyOffset = static_cast<int32_t>(total / 32 - ch.PitchBendSemiTones);
  ch.KeyDetune = static_cast<int32_t>(total % 32);
  for (TVoice* v = ch.Voices._start; v; v = v->_next) SetVoicePitch(v->num);
}

// Takes a count and stores the highest channel index: 10 lets channels 0 to 9 play.
void TAdLibPlayer::SetMaxMidiChannel(int channel) { AL_MaxMidiChannel = channel - 1; }
