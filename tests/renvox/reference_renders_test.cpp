// Every reference render must come out byte for byte, through the program's
// entry point in this process and through the built renvox binary.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "renvox/renvox.h"
#include "support/test_support.h"

namespace {

// The rates stay text because they are handed on as program arguments, never calculated with here.
struct TReferenceCase {
  std::string name;
  std::string imfRate;
  std::string hertz;
};

std::string ReferenceDir() { return SharedDir() + "/opl-reference/"; }

// A missing manifest gives an empty list, which the test turns into a failure. A last entry with
// fewer than three fields is dropped.
std::vector<TReferenceCase> ReadManifest() {
  std::vector<TReferenceCase> cases;
  std::ifstream in(ReferenceDir() + "manifest.txt");
  TReferenceCase c;
  while (in >> c.name >> c.imfRate >> c.hertz) cases.push_back(c);
  return cases;
}

// Samples are little-endian 16-bit values after a 46-byte header, so index 1 is read from bytes 48
// and 49. The cast restores the sign: FF FF becomes -1. The caller must make sure both bytes
// exist.
int16_t SampleAt(const std::vector<uint8_t>& wav, size_t index) {
  size_t at = 46 + 2 * index;
  return static_cast<int16_t>(wav[at] | (wav[at + 1] << 8));
}

// Empty when equal; otherwise where the two files first part.
std::string FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
  std::ostringstream why;
  size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; ++i) {
    if (expected[i] == actual[i]) continue;
    if (i < 46) {
      why << "header byte " << i << ": expected " << int(expected[i]) << ", got " << int(actual[i]);
    } else {
      // Either byte of a sample leads to the same index: bytes 48 and 49 both give 1.
      size_t sample = (i - 46) / 2;
      // The actual file may end in the middle of this sample; 0 is printed then instead of reading
      // past its end.
      why << "first differing sample index " << sample << ": expected " << SampleAt(expected, sample) << ", got "
          << (46 + 2 * sample + 1 < actual.size() ? SampleAt(actual, sample) : 0);
    }
    return why.str();
  }
  // Reached only when the shorter file is a prefix of the longer one.
  if (expected.size() != actual.size())
    why << "sizes differ: expected " << expected.size() << " bytes, got " << actual.size();
  return why.str();
}

TEST(RenvoxReference, EveryCaseIsBitExact) {
  const std::vector<TReferenceCase> cases = ReadManifest();
  ASSERT_FALSE(cases.empty()) << "no manifest in " << ReferenceDir();
  const std::string dir = MakeTempDir();
  for (const TReferenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string imf = ReferenceDir() + "cases/" + c.name + ".imf";
    const std::vector<uint8_t> expected = ReadFile(ReferenceDir() + "expected/" + c.name + ".wav");
    ASSERT_GT(expected.size(), 46u);

    // Each route writes a file of its own, so the binary's check cannot pass on the output of the
    // in-process render.
    const std::string libraryOut = dir + c.name + ".lib.wav";
    std::ostringstream console, errors;
    EXPECT_EQ(RenvoxRun({imf, libraryOut, c.imfRate, c.hertz}, console, errors), 0) << errors.str();
    EXPECT_EQ(FirstDifference(expected, ReadFile(libraryOut)), "") << "in-process render";

    const std::string binaryOut = dir + c.name + ".bin.wav";
    TCommandResult run = RunCommand(std::string(RENVOX_PATH) + " " + ShellQuote(imf) + " " + ShellQuote(binaryOut) +
                                    " " + c.imfRate + " " + c.hertz);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FirstDifference(expected, ReadFile(binaryOut)), "") << "renvox binary";
  }
}

}  // namespace
