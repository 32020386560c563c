// Level map set files on disk: layout, counting, reading, writing, creating
// and rewriting sets, and the failures each of them reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Global.h"
#include "engine/Errors.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"

namespace fs = std::filesystem;

namespace {

// A recognisable level: every field differs from the default record.
TLevelMap SampleLevel(int seed) {
  TLevelMap l;
  // Each field is derived from the seed, so two seeds give records that differ everywhere. For
  // seed 2: Status is 2007, Reserved starts at 0xA2, and tile [0][0] is (0 + 0 + 2) % 10 = 2. This
  // lets an equality check spot a wrong record or a partly overwritten one.
  l.Status = seed * 1000 + 7;
  for (int i = 0; i < 16; ++i) l.Reserved[i] = static_cast<std::uint8_t>(0xA0 + i + seed);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) l.Tiles[r][c] = static_cast<std::uint8_t>((r * 3 + c + seed) % 10);
  return l;
}

// The fixture points the level folder at a fresh temporary folder. The trailing slash is needed
// because set paths are built by joining folder, name and ".lms". ResetGame routes host messages
// into host_. TearDown unhooks host_, because host_ is destroyed along with the fixture.
class LevelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders.LevelMaps = dir_.string() + "/";
    ResetGame(host_);
  }
  void TearDown() override { SetHost(nullptr); }
  fs::path SetFile(const std::string& name) const { return dir_ / (name + ".lms"); }
  // Builds a set file byte by byte, encoding level i into record slot i. An optional raw tail is
  // added after the last record, so files with torn endings can be made that the engine's own
  // writers would never produce.
  void WriteSet(const std::string& name, const std::vector<TLevelMap>& levels, const std::string& tail = "") {
    std::string bytes(levels.size() * kLevelRecordSize, '\0');
    for (size_t i = 0; i < levels.size(); ++i)
      EncodeLevel(levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
    WriteBytes(SetFile(name), bytes + tail);
  }

  TDataFolderScope folders_;
  TTempFolder folder_{"cw-levels"};
  // This reference must be declared after folder_, because members are initialised in declaration
  // order.
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

// A record is laid out as Status (4 bytes), then 16 Reserved bytes, then the tiles row by row from
// offset 20. Tile [1][0] is at 20 + 28 = 48 and tile [15][27] is at 20 + 15*28 + 27 = 467. Status
// -2 is stored little-endian as FE FF FF FF.
TEST(LevelRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  TLevelMap l;
  l.Status = -2;  // 0xFFFFFFFE
  l.Reserved[0] = 0x11;
  l.Reserved[15] = 0x22;
  l.Tiles[0][0] = tlCavewright;
  l.Tiles[0][27] = tlLadder;
  l.Tiles[1][0] = tlGuard;
  l.Tiles[15][27] = tlTreasure;
  std::uint8_t b[kLevelRecordSize] = {};
  EncodeLevel(l, b);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(b[4], 0x11);
  EXPECT_EQ(b[19], 0x22);
  EXPECT_EQ(b[20], tlCavewright);
  EXPECT_EQ(b[20 + 27], tlLadder);
  EXPECT_EQ(b[20 + 28], tlGuard);
  EXPECT_EQ(b[467], tlTreasure);

  // Setting the Status bytes to 02 01 00 00 must decode as 0x0102 = 258, with every other field
  // unchanged from l.
  b[0] = 0x02;
  b[1] = 0x01;
  b[2] = 0x00;
  b[3] = 0x00;
  TLevelMap back;
  DecodeLevel(b, back);
  l.Status = 0x0102;
  EXPECT_EQ(back, l);
}

// A name is accepted only if it has 1 to 20 characters, no path separator, no "..", no leading dot
// and no control character (this includes NUL and DEL). LevelFilePath returns an empty path for
// exactly the names that are refused.
TEST(MapSetNames, OnlyNamesThatStayInTheFolderAreSafe) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"Cavewright", true},
      {"My Levels 2", true},
      {std::string(20, 'a'), true},
      {std::string(21, 'a'), false},
      {"", false},
      {"a/b", false},
      {"a\\b", false},
      {"..", false},
      {"a..b", false},
      {".hidden", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeMapSetName(c.name), c.safe) << '"' << c.name << '"';
    EXPECT_EQ(LevelFilePath(c.name).empty(), !c.safe) << '"' << c.name << '"';
  }
  // The path is plain text joining, and the file does not need to exist: "/game/Level Maps/" +
  // name + ".lms".
  DataFolders.LevelMaps = "/game/Level Maps/";
  EXPECT_EQ(LevelFilePath(std::string(20, 'x')), "/game/Level Maps/" + std::string(20, 'x') + ".lms");
}

TEST_F(LevelFiles, NewSetIsEmptyAndGrowsByAppending) {
  CreateSet("Fresh");
  ASSERT_TRUE(fs::exists(SetFile("Fresh")));
  EXPECT_EQ(CountLevels("Fresh"), 0);
  TLevelMap dest = SampleLevel(9);
  // An empty set has no level 1. ReadLevel reports false and must not touch dest, which is why
  // dest starts as seed 9 and is compared again afterwards.
  EXPECT_FALSE(ReadLevel("Fresh", 1, dest));
  EXPECT_EQ(dest, SampleLevel(9));

  // Writing level count+1 appends a record, so each write here grows the file by exactly one
  // record.
  WriteLevel("Fresh", 1, SampleLevel(1));
  WriteLevel("Fresh", 2, SampleLevel(2));
  EXPECT_EQ(CountLevels("Fresh"), 2);
  EXPECT_EQ(fs::file_size(SetFile("Fresh")), 2u * kLevelRecordSize);
  ASSERT_TRUE(ReadLevel("Fresh", 2, dest));
  EXPECT_EQ(dest, SampleLevel(2));
  ASSERT_TRUE(ReadLevel("Fresh", 1, dest));
  EXPECT_EQ(dest, SampleLevel(1));

  // Replacing a record in the middle leaves the others alone.
  WriteLevel("Fresh", 1, SampleLevel(5));
  EXPECT_EQ(CountLevels("Fresh"), 2);
  ASSERT_TRUE(ReadLevel("Fresh", 2, dest));
  EXPECT_EQ(dest, SampleLevel(2));
  EXPECT_TRUE(host_.Messages.empty());

  // A set of that name that exists (another copy of the game made it since
  // the names were listed, or it is read-only) is never emptied.
  for (const bool readOnly : {false, true}) {
    // The first pass tests a writable file and the second a read-only one. In both, CreateSet must
    // throw and the two records must survive.
    if (readOnly) fs::permissions(SetFile("Fresh"), fs::perms::owner_write, fs::perm_options::remove);
    try {
      CreateSet("Fresh");
      ADD_FAILURE() << "an existing set was emptied";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create level map set file " + SetFile("Fresh").string() +
                                           ": a set of that name exists already");
    }
    EXPECT_EQ(CountLevels("Fresh"), 2);
  }
}

TEST_F(LevelFiles, ReadOutsideTheSetGivesFalseAndKeepsDestination) {
  WriteSet("Two", {SampleLevel(1), SampleLevel(2)});
  // These cover zero, a negative number, one past the end, and numbers far past the end. With
  // INT32_MAX, the byte offset (n - 1) times the record size does not fit in 32 bits.
  for (int n : {0, -1, 3, 1000000, INT32_MAX}) {
    TLevelMap dest = SampleLevel(7);
    EXPECT_FALSE(ReadLevel("Two", n, dest)) << n;
    EXPECT_EQ(dest, SampleLevel(7)) << n;
  }
}

TEST_F(LevelFiles, IncompleteTailIsNeitherCountedNorReadAndAppendingOverwritesIt) {
  // The 100-byte tail is shorter than one record. The count is the number of whole records, so 2
  // here.
  WriteSet("Torn", {SampleLevel(1), SampleLevel(2)}, std::string(100, '\x5A'));
  EXPECT_EQ(CountLevels("Torn"), 2);
  TLevelMap dest = SampleLevel(7);
  EXPECT_FALSE(ReadLevel("Torn", 3, dest));
  EXPECT_EQ(dest, SampleLevel(7)) << "the partial record must not leak into the destination";

  // Appending level 3 writes at offset 2 records. This overwrites the tail, and the file ends at
  // exactly 3 records.
  WriteLevel("Torn", 3, SampleLevel(3));
  EXPECT_EQ(fs::file_size(SetFile("Torn")), 3u * kLevelRecordSize);
  ASSERT_TRUE(ReadLevel("Torn", 3, dest));
  EXPECT_EQ(dest, SampleLevel(3));
}

TEST_F(LevelFiles, RecordReadAndWrittenBackLeavesFileByteForByte) {
  std::string bytes(3 * kLevelRecordSize, '\0');
  // The byte pattern (i*131 + 17) % 251 fills the Status, Reserved and tile bytes with arbitrary
  // values. A read followed by a write must therefore keep every byte, including tile values
  // outside the known set.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 17) % 251);
  WriteBytes(SetFile("Raw"), bytes);
  for (int n = 1; n <= 3; ++n) {
    TLevelMap l;
    ASSERT_TRUE(ReadLevel("Raw", n, l));
    WriteLevel("Raw", n, l);
  }
  EXPECT_EQ(ReadBytes(SetFile("Raw")), bytes);
}

// WriteLevel does not throw. Each failure becomes one host message and leaves the disk unchanged.
TEST_F(LevelFiles, WriteThatCannotHappenShowsMessageAndChangesNothing) {
  WriteLevel("Missing", 1, SampleLevel(1));
  EXPECT_FALSE(fs::exists(SetFile("Missing")));

  WriteSet("Short", {SampleLevel(1)});
  const std::string before = ReadBytes(SetFile("Short"));
  // With one record, only levels 1 and 2 can be written: replacing the record or appending after
  // it.
  WriteLevel("Short", 3, SampleLevel(3));  // past the append position
  WriteLevel("Short", 0, SampleLevel(3));
  EXPECT_EQ(ReadBytes(SetFile("Short")), before);

  // An unsafe name is reported by the name quoted with ".lms", with no folder.
  WriteLevel("../Short", 1, SampleLevel(3));
  // A folder named like a set makes the open fail with EISDIR, and that text goes into the
  // message.
  fs::create_directory(dir_ / "Folder.lms");
  WriteLevel("Folder", 1, SampleLevel(3));
  // Each message names the file and what went wrong.
  const std::string folder = DataFolders.LevelMaps;
  EXPECT_EQ(host_.Messages,
            (std::vector<std::string>{
                "Cannot write level map set file " + folder + "Missing.lms: " + std::strerror(ENOENT),
                "Cannot write level 3 of level map set file " + folder + "Short.lms: the set has no such level",
                "Cannot write level 0 of level map set file " + folder + "Short.lms: the set has no such level",
                "Cannot write level map set \"../Short.lms\": not a valid set name",
                "Cannot write level map set file " + folder + "Folder.lms: " + std::strerror(EISDIR)}));
}

TEST_F(LevelFiles, SetThatCannotBeOpenedThrowsNamingIt) {
  fs::create_directory(dir_ / "Folder.lms");
  WriteSet("Good", {SampleLevel(1)});
  // The empty name is included: the error text still contains ".lms". ReadLevel must throw before
  // it writes anything to dest.
  for (const std::string name : {"Missing", "Folder", "../Good", ""}) {
    TLevelMap dest = SampleLevel(4);
    try {
      CountLevels(name);
      ADD_FAILURE() << "CountLevels(" << name << ") did not throw";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(name + ".lms"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadLevel(name, 1, dest), EInOutError) << name;
    EXPECT_EQ(dest, SampleLevel(4));
  }
  // Each with its reason: a link that loops is no missing file.
  fs::create_symlink("Loop.lms", dir_ / "Loop.lms");
  // Each kind of failure has its own reason text: a missing file, a path that is not a regular
  // file, and a symlink that points to itself (ELOOP).
  for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
           {"Missing", "file not found"}, {"Folder", "not a readable file"}, {"Loop", std::strerror(ELOOP)}}) {
    try {
      CountLevels(name);
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open level map set file " + SetFile(name).string() + ": " + reason);
    }
  }
  // Unlike WriteLevel, CreateSet reports an unsafe name or a missing folder by throwing.
  EXPECT_THROW(CreateSet("a/b"), EInOutError);
  DataFolders.LevelMaps = (dir_ / "no such folder").string() + "/";
  EXPECT_THROW(CreateSet("New"), EInOutError);
}

TEST_F(LevelFiles, RewriteSetReplacesRecordsOrKeepsTheOldFileWhole) {
  // The old file has three records plus a 4-byte tail. After the rewrite it holds exactly the two
  // new records, in the new order, and no tail.
  WriteSet("Org", {SampleLevel(1), SampleLevel(2), SampleLevel(3)}, "tail");
  ASSERT_TRUE(RewriteSet("Org", {SampleLevel(3), SampleLevel(1)}));
  EXPECT_EQ(CountLevels("Org"), 2);
  EXPECT_EQ(fs::file_size(SetFile("Org")), 2u * kLevelRecordSize);
  TLevelMap dest;
  ASSERT_TRUE(ReadLevel("Org", 1, dest));
  EXPECT_EQ(dest, SampleLevel(3));
  ASSERT_TRUE(ReadLevel("Org", 2, dest));
  EXPECT_EQ(dest, SampleLevel(1));

  // RewriteSet with no levels creates a file holding zero records.
  ASSERT_TRUE(RewriteSet("Brand New", {}));
  EXPECT_EQ(CountLevels("Brand New"), 0);

  // A set the user made read-only stands for any write failure.
  const std::string before = ReadBytes(SetFile("Org"));
  // On failure, RewriteSet returns false and posts no host message. The old file stays byte for
  // byte as it was.
  fs::permissions(SetFile("Org"), fs::perms::owner_read);
  EXPECT_FALSE(RewriteSet("Org", {SampleLevel(9)}));
  EXPECT_EQ(ReadBytes(SetFile("Org")), before);
  // An unsafe name is also refused by returning false, without a message.
  EXPECT_FALSE(RewriteSet("..", {SampleLevel(9)}));
  EXPECT_TRUE(host_.Messages.empty());
}

}  // namespace

// A set holds at most the levels a three-digit number shows. A file of more
// (a 200 MB set froze the organizer and the picker and took gigabytes) is
// refused whole, naming it, before anything is read; a full set takes no
// further level; a set of exactly the most is read at once, in order.
TEST_F(LevelFiles, ASetOfMoreLevelsThanTheNumbersShowIsRefusedAndAFullSetTakesNoMore) {
  std::vector<TLevelMap> full;
  for (int n = 1; n <= kMaxSetLevels; ++n) full.push_back(SampleLevel(n));
  // kMaxSetLevels records followed by a 100-byte partial tail still count as 999, the most a
  // three-digit number shows.
  WriteSet("Full", full, std::string(100, '\x01'));
  EXPECT_EQ(CountLevels("Full"), kMaxSetLevels);
  const std::vector<TLevelMap> read = ReadSet("Full");
  ASSERT_EQ(read.size(), full.size());
  EXPECT_EQ(read.front(), full.front());
  EXPECT_EQ(read.back(), full.back());

  const std::string before = ReadBytes(SetFile("Full"));
  // Here WriteLevel returns false rather than appending. It leaves one message that names the file
  // and the full count.
  EXPECT_FALSE(WriteLevel("Full", kMaxSetLevels + 1, SampleLevel(1)));
  EXPECT_EQ(ReadBytes(SetFile("Full")), before);
  ASSERT_EQ(host_.Messages.size(), 1u);
  EXPECT_NE(host_.Messages[0].find("Full.lms: it holds 999 levels"), std::string::npos) << host_.Messages[0];

  // First case: 1000 whole records. Second case: 200 << 20 bytes (200 MiB). Both are refused from
  // their size alone, by CountLevels and by ReadSet.
  fs::resize_file(SetFile("Full"), static_cast<std::uintmax_t>(kMaxSetLevels + 1) * kLevelRecordSize);
  WriteBytes(SetFile("Huge"), "");
  fs::resize_file(SetFile("Huge"), std::uintmax_t{200} << 20);  // sparse: no disk taken
  for (const std::string name : {"Full", "Huge"}) {
    for (int pass = 0; pass < 2; ++pass) {
      try {
        if (pass == 0) CountLevels(name);
        else ReadSet(name);
        ADD_FAILURE() << name << " was read";
      } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(name + ".lms: it holds more than 999 levels"), std::string::npos)
            << e.what();
      }
    }
  }
}
