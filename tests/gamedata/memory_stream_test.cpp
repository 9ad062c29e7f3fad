/*
 * Tests a growable in-memory stream made of 65536-byte chunks, and the helper that copies part of
 * another stream or file into one. The recurring theme is the difference between size, which is
 * how much was written, and the chunks, which bound seeking and reading. Code that needs to stop
 * at the written end must go by Size or Eof, because a read can go on past it.
 */
#include "gamedata/memory_stream.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/test_support.h"

namespace {

// The i / 251 term breaks the 256-byte period of i * 7. Without it, data one chunk further on
// would look the same; with it, the bytes differ by 5 or 6, so a mix-up of chunks shows.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

TEST(DynamicMemoryStream, NewStreamIsEmpty) {
  TDynamicMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Pos(), 0);
  EXPECT_EQ(s.ChunkCount(), 0);
  EXPECT_TRUE(s.Eof());
  uint8_t b;
  EXPECT_EQ(s.Read(&b, 1), 0);
}

// The chunk count is bytes / 65536 + 1 once something is written: a write that exactly fills a
// chunk already adds an empty one, so 131072 bytes give 3.
TEST(DynamicMemoryStream, FillingAChunkAllocatesTheNext) {
  struct TCase {
    int64_t bytes;
    int chunks;
  };
  const TCase cases[] = {{1, 1}, {65535, 1}, {65536, 2}, {65537, 2}, {131072, 3}};
  for (const auto& c : cases) {
    TDynamicMemoryStream s;
    std::vector<uint8_t> data = Pattern(static_cast<size_t>(c.bytes));
    EXPECT_EQ(s.Write(data.data(), c.bytes), c.bytes);
    EXPECT_EQ(s.ChunkCount(), c.chunks) << c.bytes;
    EXPECT_EQ(s.Size(), c.bytes);
    EXPECT_EQ(s.Pos(), c.bytes);
    EXPECT_TRUE(s.Eof());
    s.Seek(0);
    std::vector<uint8_t> back(static_cast<size_t>(c.bytes));
    EXPECT_EQ(s.Read(back.data(), c.bytes), c.bytes);
    EXPECT_EQ(back, data) << c.bytes;
  }
}

TEST(DynamicMemoryStream, ByteByByteWritesMatchOneBlock) {
  std::vector<uint8_t> data = Pattern(70000);
  TDynamicMemoryStream s;
  for (uint8_t b : data) s.Write(&b, 1);
  EXPECT_EQ(s.ChunkCount(), 2);
  // Twelve bytes from 65530 straddle the boundary, six in each chunk.
  s.Seek(65530);
  uint8_t back[12];
  EXPECT_EQ(s.Read(back, 12), 12);
  EXPECT_TRUE(std::equal(back, back + 12, data.begin() + 65530));
}

TEST(DynamicMemoryStream, ReadingPastSizeGivesZerosUpToTheLastChunk) {
  TDynamicMemoryStream s;
  std::vector<uint8_t> data(65536, 0xAB);
  s.Write(data.data(), 65536);
  ASSERT_TRUE(s.Eof());
  // The second chunk exists (all zero) although nothing was written into it.
  std::vector<uint8_t> more(70000, 0xFF);
  EXPECT_EQ(s.Read(more.data(), 70000), 65536);
  EXPECT_TRUE(std::all_of(more.begin(), more.begin() + 65536, [](uint8_t b) { return b == 0; }));
  // The position now equals the end of the last chunk, 2 * 65536, where nothing is left to read.
  EXPECT_EQ(s.Pos(), 131072);
  EXPECT_EQ(s.Read(more.data(), 1), 0);  // no current chunk any more
  EXPECT_EQ(s.Size(), 65536);
}

// Targets are clamped to 0 and to the end of the last chunk. Eof goes by size, so it is already
// true at position 100 of a 10-byte stream although a read there still succeeds.
TEST(DynamicMemoryStream, SeekIsBoundedByChunksNotSize) {
  struct TCase {
    int64_t to;
    int64_t lands;
  };
  // A 10-byte stream has one 65536-byte chunk.
  const TCase cases[] = {{100, 100}, {-5, 0}, {65535, 65535}, {65536, 65536}, {1000000, 65536}};
  for (const auto& c : cases) {
    auto s = MemoryStreamFromBytes(Pattern(10));
    EXPECT_EQ(s->Seek(c.to), c.lands) << c.to;
    EXPECT_EQ(s->Pos(), c.lands);
    EXPECT_EQ(s->Eof(), c.lands >= 10);
  }
  auto s = MemoryStreamFromBytes(Pattern(10));
  s->Seek(100);
  uint8_t b = 0xFF;
  EXPECT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, 0);
  s->Seek(70000);
  EXPECT_EQ(s->Read(&b, 1), 0);
  // Writing with no current chunk is refused (left open by design; nothing does it).
  EXPECT_EQ(s->Write(&b, 1), 0);
  EXPECT_EQ(s->Size(), 10);
}

TEST(DynamicMemoryStream, SeekIntoALaterChunkAndOverwrite) {
  auto s = MemoryStreamFromBytes(Pattern(200000));
  // 131075 = 2 * 65536 + 3, so this lands in the third chunk. Overwriting inside the written range
  // moves the position but leaves the size alone, and the bytes on both sides must survive.
  EXPECT_EQ(s->Seek(131075), 131075);
  uint8_t x[4] = {1, 2, 3, 4};
  EXPECT_EQ(s->Write(x, 4), 4);
  EXPECT_EQ(s->Size(), 200000);
  EXPECT_EQ(s->Pos(), 131079);
  s->Seek(131074);
  uint8_t back[6];
  s->Read(back, 6);
  std::vector<uint8_t> p = Pattern(200000);
  EXPECT_EQ(back[0], p[131074]);
  EXPECT_EQ(back[1], 1);
  EXPECT_EQ(back[4], 4);
  EXPECT_EQ(back[5], p[131079]);
}

TEST(DynamicMemoryStream, ClearKeepsChunksCloseReleasesThem) {
  auto s = MemoryStreamFromBytes(Pattern(70000));
  s->Clear();
  EXPECT_EQ(s->Size(), 0);
  EXPECT_EQ(s->Pos(), 0);
  EXPECT_EQ(s->ChunkCount(), 2);
  uint8_t b;
  // The read succeeds with size 0 because the chunks are still there.
  EXPECT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, Pattern(1)[0]);  // contents stay
  s->Close();
  EXPECT_EQ(s->ChunkCount(), 0);
  EXPECT_EQ(s->Size(), 0);
  // A closed stream reports -1, which tells it apart from a cleared one at position 0.
  EXPECT_EQ(s->Pos(), -1);
  EXPECT_EQ(s->Read(&b, 1), 0);
}

TEST(DynamicMemoryStream, StreamHelpersWorkOverChunkBoundaries) {
  TDynamicMemoryStream s;
  std::vector<uint8_t> fill(65535, 0);
  s.Write(fill.data(), 65535);
  // The first byte of the integer fills chunk one and the other three fall into chunk two, so both
  // WriteInt and ReadInt cross the boundary.
  s.WriteInt(0x11223344);
  s.Seek(65535);
  EXPECT_EQ(s.ReadInt(), 0x11223344u);
  EXPECT_FALSE(s.ReadFailed());
}

// The copy must not disturb its source: the position set to 17 has to be back afterwards. Failure
// gives a null pointer, for an empty or negative length, a range past the end or a file that
// cannot be opened.
TEST(CreateMemoryStreamFrom, CopiesARangeAndRestoresTheSource) {
  std::vector<uint8_t> data = Pattern(10000);
  TBytesStream source(data);
  source.Seek(17);
  auto s = CreateMemoryStreamFrom(source, 5000, 4097);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Pos(), 0);
  EXPECT_EQ(s->Size(), 4097);
  EXPECT_EQ(source.Pos(), 17);
  EXPECT_EQ(ReadAllBytes(*s), std::vector<uint8_t>(data.begin() + 5000, data.begin() + 9097));

  EXPECT_FALSE(CreateMemoryStreamFrom(source, 0, 0));
  EXPECT_FALSE(CreateMemoryStreamFrom(source, 0, -1));
  EXPECT_FALSE(CreateMemoryStreamFrom(source, 9000, 1001));  // more than the source holds
  EXPECT_FALSE(CreateMemoryStreamFrom(MakeTempDir() + "/missing", 0, 10));

  std::string path = MakeTempDir() + "/f.bin";
  WriteFile(path, data);
  // 9990 + 10 reaches the end exactly, which is still allowed, unlike 9000 + 1001 above.
  auto f = CreateMemoryStreamFrom(path, 9990, 10);
  ASSERT_TRUE(f);
  EXPECT_EQ(ReadAllBytes(*f), std::vector<uint8_t>(data.end() - 10, data.end()));
}

}  // namespace
