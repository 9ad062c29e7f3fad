// Sound rendering, VOC decoding and the audio archive at sizes the game uses
// and beyond.
#include <benchmark/benchmark.h>

#include "sound/audiot.h"
#include "sound/voc.h"

namespace {

void BM_PCSpeakerSynthesis(benchmark::State& state) {
  TAudioPCSpeaker pc;
  pc.length = 392;  // the longest sound the editor allows
  // Every seventh byte is 0 and the others lie between 20 and 109, so the value changes at each
  // step: byte 7 is 0, byte 8 is 28.
  for (int i = 0; i < pc.length; ++i) pc.data.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : 20 + i % 90));
  for (auto _ : state) benchmark::DoNotOptimize(pc.ToAudioSample(44100));
  // Counts 315 output samples for each data byte: 392 * 315 = 123480 a pass, or 2.8 s at 44100 Hz.
  state.SetItemsProcessed(state.iterations() * pc.length * 315);
}
BENCHMARK(BM_PCSpeakerSynthesis);

std::vector<uint8_t> VocFile(int codec, int bytes) {
  TAudioSample s;
  s.format = SF_MONO8;
  s.hertz = 11025;
  s.length = bytes;
  // i * 131 alone would repeat every 256 bytes. The shifted term adds 8 for each such block, so
  // byte 256 is 8 where byte 0 is 0, and the pattern repeats only after 8192 bytes.
  for (int i = 0; i < bytes; ++i) s.samples.push_back(static_cast<uint8_t>(i * 131 + (i >> 5)));
  TBytesStream out;
  SaveAudioSampleVOC(s, out, codec);  // the bytes are taken as codec data as they stand
  return out.Bytes();
}

void BM_VocDecode(benchmark::State& state) {
  std::vector<uint8_t> file = VocFile(static_cast<int>(state.range(0)), 1 << 20);
  for (auto _ : state) {
    TBytesStream in(file);
    benchmark::DoNotOptimize(TVocLoader().LoadAudioSample(in));
  }
  // The rate is in bytes of the encoded file, not of the decoded sound.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
// One run for each codec number from 0 to 3, which VocFile receives through state.range(0).
BENCHMARK(BM_VocDecode)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_ArchiveLoad(benchmark::State& state) {
  TMuseAudioT a;
  a.NumSounds = 100;
  // Three groups of NumSounds entries: PC speaker at 0 to 99, AdLib at 100 to 199, and empty
  // entries at 200 to 299.
  for (int i = 0; i < 300; ++i) {
    if (i < 100) {
      auto e = std::make_shared<TAudioPCSpeaker>();
      e->length = 200;
      e->data.assign(200, 40);
      a.AudioEntries.push_back(e);
    } else if (i < 200) {
      auto e = std::make_shared<TAudioAdlib>();
      e->length = 200;
      e->data.assign(200, 0x80);
      e->Instrument.Name = "SOUND";
      a.AudioEntries.push_back(e);
    } else {
      a.AudioEntries.push_back(nullptr);
    }
  }
  // Has to match the 300 entries added above, and is set before either part is saved.
  a.NumSndChunks = 300;
  TBytesStream data, header;
  a.SaveAudio(data, false);
  a.SaveHeader(header);
  for (auto _ : state) {
    // Both streams are made anew for each pass, as loading reads them through. Load takes the
    // header first, then the data.
    TBytesStream h(header.Bytes()), d(data.Bytes());
    benchmark::DoNotOptimize(TMuseAudioT::Load(h, d));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.Bytes().size()));
}
BENCHMARK(BM_ArchiveLoad);

}  // namespace
