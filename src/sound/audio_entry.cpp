/*
 * Converts instruments and four kinds of sound entry between objects and their byte layouts. Each
 * entry reader builds a new object, checks the length field against the bytes left before it reads
 * the data, and returns null if anything is short. The writers put out the fields in the order the
 * readers take them. The length is kept apart from the data vector, and WriteData makes the two
 * agree on output. The bare form drops the trailing bytes of speaker and AdLib entries; the other
 * two kinds ignore it.
 */
#include "sound/audio_entry.h"

#include <algorithm>
#include <cstring>

#include "base/text_util.h"
#include "platform/files.h"

namespace {

// Four raw bytes without a terminator, so they are compared with memcmp and not as a string.
constexpr char kSbiSignature[4] = {'S', 'B', 'I', 0x1A};

// Exactly `length` bytes of data (zero-filled if the vector is short), so a
// chunk always matches its length field.
void WriteData(TStream& stream, const std::vector<uint8_t>& data, int64_t length) {
  if (length <= 0) return;
  // With length 10 and 6 bytes of data, six bytes and four zeros are written; with 12 bytes of
  // data, only the first ten.
  int64_t have = std::min<int64_t>(length, static_cast<int64_t>(data.size()));
  stream.WriteBytes(data.data(), have);
  if (have < length) {
    std::vector<uint8_t> zeros(static_cast<size_t>(length - have), 0);
    stream.WriteVector(zeros);
  }
}

}  // namespace

// --- TInstrument --------------------------------------------------------------

void TInstrument::WriteToStream(TStream& stream) const {
  // The order here must match the indexes in ReadFromStream. Listing the bytes keeps the record
  // free of the object's memory layout, and Name is not part of it.
  const uint8_t record[kRecordSize] = {mChar, cChar, mScale, cScale, mAttack, cAttack, mSus,    cSus,
                                       mWave, cWave, nConn,  voice,  mode,    unused0, unused1, unused2};
  stream.WriteBytes(record, kRecordSize);
}

std::unique_ptr<TInstrument> TInstrument::ReadFromStream(TStream& stream) {
  uint8_t r[kRecordSize];
  // A stream with too few bytes is refused before any are consumed. Name keeps its default; the
  // callers fill it in from their own formats.
  if (stream.Remaining() < kRecordSize || !stream.ReadBytes(r, kRecordSize)) return nullptr;
  auto ins = std::make_unique<TInstrument>();
  ins->mChar = r[0];
  ins->cChar = r[1];
  ins->mScale = r[2];
  ins->cScale = r[3];
  ins->mAttack = r[4];
  ins->cAttack = r[5];
  ins->mSus = r[6];
  ins->cSus = r[7];
  ins->mWave = r[8];
  ins->cWave = r[9];
  ins->nConn = r[10];
  ins->voice = r[11];
  ins->mode = r[12];
  ins->unused0 = r[13];
  ins->unused1 = r[14];
  ins->unused2 = r[15];
  return ins;
}

std::unique_ptr<TInstrument> TInstrument::ReadSBI(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  auto ins = ReadSBI(*stream);
  stream->Close();
  return ins;
}

std::unique_ptr<TInstrument> TInstrument::ReadSBI(TStream& stream) {
  // The stream has to be exactly one SBI file, not a longer stream with one inside. Reading starts
  // at 0 wherever the position was.
  if (stream.Size() != kSbiSize) return nullptr;
  stream.Seek(0);
  char signature[4];
  if (!stream.ReadBytes(signature, 4) || std::memcmp(signature, kSbiSignature, 4) != 0) return nullptr;
  std::string name = stream.ReadString(kSbiNameSize);
  auto ins = ReadFromStream(stream);
  // Also catches a failure while reading the name, which is not tested on its own.
  if (!ins || stream.ReadFailed()) return nullptr;
  ins->Name = name;
  return ins;
}

bool TInstrument::WriteSBI(const std::string& path) const {
  return SaveFileAtomically(path, [this](TStream& stream) {
    WriteSBI(stream);
    return true;
  });
}

void TInstrument::WriteSBI(TStream& stream) const {
  stream.WriteBytes(kSbiSignature, 4);
  // A name of 32 or more characters fills the field without a terminator.
  WriteFixedString(stream, Name, kSbiNameSize, false);
  WriteToStream(stream);
}

std::unique_ptr<TInstrument> TInstrument::Clone() const { return std::make_unique<TInstrument>(*this); }

bool TInstrument::operator==(const TInstrument& o) const {
  // Name takes part, so equal register values under different names do not compare equal.
  return mChar == o.mChar && mScale == o.mScale && mAttack == o.mAttack && mSus == o.mSus && mWave == o.mWave &&
         cChar == o.cChar && cScale == o.cScale && cAttack == o.cAttack && cSus == o.cSus && cWave == o.cWave &&
         nConn == o.nConn && voice == o.voice && mode == o.mode && unused0 == o.unused0 && unused1 == o.unused1 &&
         unused2 == o.unused2 && Name == o.Name;
}

// --- TAudioEntry ----------------------------------------------------------------

TAudioSamplePtr TAudioEntry::ToAudioSample(int) const { return nullptr; }

// --- TAudioPCSpeaker ------------------------------------------------------------

bool TAudioPCSpeaker::WriteToStream(TStream& stream, bool bare) const {
  // Writes the length field and not the size of data; WriteData then pads or cuts to match it.
  stream.WriteInt(static_cast<uint32_t>(length));
  stream.WriteShort(priority);
  WriteData(stream, data, length);
  if (!bare) stream.WriteByte(0);
  return true;
}

std::shared_ptr<TAudioPCSpeaker> TAudioPCSpeaker::Clone() const { return std::make_shared<TAudioPCSpeaker>(*this); }

std::shared_ptr<TAudioPCSpeaker> TAudioPCSpeaker::ReadFromStream(TStream& stream, bool) {
  auto e = std::make_shared<TAudioPCSpeaker>();
  e->length = stream.ReadSignedInt();
  e->priority = stream.ReadShort();
  // The failure test comes first, since a length from a failed read means nothing. Comparing with
  // the bytes left stops a damaged length from asking for a huge buffer. The terminator of the
  // full form stays unread.
  if (stream.ReadFailed() || e->length < 0 || e->length > stream.Remaining()) return nullptr;
  e->data = stream.ReadVector(e->length);
  if (stream.ReadFailed()) return nullptr;
  return e;
}

// --- TAudioAdlib ----------------------------------------------------------------

bool TAudioAdlib::WriteToStream(TStream& stream, bool bare) const {
  stream.WriteInt(static_cast<uint32_t>(length));
  stream.WriteShort(priority);
  // The instrument record and the block byte lie between the header and the data, and the length
  // does not count them.
  Instrument.WriteToStream(stream);
  stream.WriteByte(block);
  WriteData(stream, data, length);
  if (!bare) {
    stream.WriteByte(0);
    // At most eight characters; the ninth byte is always 0.
    WriteFixedString(stream, Instrument.Name, kNameFieldSize, true);
  }
  return true;
}

std::shared_ptr<TAudioAdlib> TAudioAdlib::Clone() const {
  // TInstrument is held by value, so the copy is already deep.
  return std::make_shared<TAudioAdlib>(*this);
}

std::shared_ptr<TAudioAdlib> TAudioAdlib::ReadFromStream(TStream& stream, bool bare) {
  auto e = std::make_shared<TAudioAdlib>();
  e->length = stream.ReadSignedInt();
  e->priority = stream.ReadShort();
  auto ins = TInstrument::ReadFromStream(stream);
  if (!ins) return nullptr;
  e->Instrument = *ins;
  e->block = stream.ReadByte();
  // Tested only now, after the instrument and block, so that Remaining counts from the first data
  // byte.
  if (stream.ReadFailed() || e->length < 0 || e->length > stream.Remaining()) return nullptr;
  e->data = stream.ReadVector(e->length);
  if (stream.ReadFailed()) return nullptr;
  std::string name;
  // A full entry may also end right after its data; it then has no name and gets the substitute
  // below.
  if (!bare && !stream.Eof()) {
    stream.ReadByte();  // terminator
    // A short name field is not an error: the name is just empty.
    if (stream.Remaining() >= kNameFieldSize)
      name = stream.ReadString(kNameFieldSize);
    else
      stream.Seek(stream.Size());
  }
  // Trimming serves only the test: a name of blanks becomes NO-NAME, any other is kept with its
  // spaces. The substitute has seven characters, so it fits the name field when the entry is
  // written in full.
  e->Instrument.Name = Trim(name).empty() ? "NO-NAME" : name;
  return e;
}

// --- TAudioSampled --------------------------------------------------------------

bool TAudioSampled::WriteToStream(TStream& stream, bool) const {
  stream.WriteInt(static_cast<uint32_t>(length));
  stream.WriteShort(priority);
  stream.WriteShort(hertz);
  stream.WriteByte(bits);
  stream.WriteByte(reference);
  WriteData(stream, data, length);
  // The reader does not consume this byte, so it is still in the stream after an entry has been
  // read.
  stream.WriteByte(0);  // written in both forms
  return true;
}

std::shared_ptr<TAudioSampled> TAudioSampled::ReadFromStream(TStream& stream, bool) {
  auto e = std::make_shared<TAudioSampled>();
  e->length = stream.ReadSignedInt();
  e->priority = stream.ReadShort();
  e->hertz = stream.ReadShort();
  e->bits = stream.ReadByte();
  e->reference = stream.ReadByte();
  // Tested after the rate, bits and reference fields, so only bytes that can belong to the data
  // are counted.
  if (stream.ReadFailed() || e->length < 0 || e->length > stream.Remaining()) return nullptr;
  e->data = stream.ReadVector(e->length);
  if (stream.ReadFailed()) return nullptr;
  return e;
}

std::shared_ptr<TAudioSampled> TAudioSampled::FromSample(const TAudioSample& sample) {
  // The entry stores the rate in 16 bits, so 70000 Hz is refused here and not cut down by the cast
  // below.
  if (sample.hertz < 0 || sample.hertz > 0xFFFF || sample.length < 0) return nullptr;
  // Declared outside the block because source points into the converted sample until the copy is
  // done.
  TAudioSamplePtr mono;
  const TAudioSample* source = &sample;
  if (sample.format != SF_MONO8) {
    mono = sample.Convert(SF_MONO8);
    if (!mono) return nullptr;
    source = mono.get();
  }
  auto e = std::make_shared<TAudioSampled>();
  e->hertz = static_cast<uint16_t>(source->hertz);
  e->bits = 8;
  // Takes the smaller of the stated and the real size: a length of 1000 with 800 samples stores
  // 800 in both length and data.
  size_t n = std::min<size_t>(static_cast<size_t>(source->length), source->samples.size());
  e->data.assign(source->samples.begin(), source->samples.begin() + static_cast<std::ptrdiff_t>(n));
  e->length = static_cast<int32_t>(n);
  return e;
}

// --- TAudioMusic ----------------------------------------------------------------

bool TAudioMusic::WriteToStream(TStream& stream, bool) const {
  // The length field has 16 bits. A longer song is refused before the first byte is written, so
  // the stream is left as it was.
  if (length < 0 || length > 0xFFFF) return false;
  stream.WriteShort(static_cast<uint16_t>(length));
  WriteData(stream, data, length);
  stream.WriteByte(0);  // written in both forms
  return true;
}

std::shared_ptr<TAudioMusic> TAudioMusic::Clone() const { return std::make_shared<TAudioMusic>(*this); }

std::shared_ptr<TAudioMusic> TAudioMusic::ReadFromStream(TStream& stream, bool) {
  auto e = std::make_shared<TAudioMusic>();
  e->length = stream.ReadShort();
  // The data is read only if all of it is there. What follows it, such as the trailing zero byte,
  // is left for the caller.
  if (stream.ReadFailed() || e->length > stream.Remaining()) return nullptr;
  e->data = stream.ReadVector(e->length);
  if (stream.ReadFailed()) return nullptr;
  return e;
}
