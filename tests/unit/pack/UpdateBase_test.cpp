// The update payload's parts: the identity of a version by its files, the text that names the
// base, and Installed blocks, whose files a reader takes from the installed version and never
// decodes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <string>

#include "pack/UpdateBase.h"
#include "unit/pack_fixtures.h"

namespace {

using namespace packtest;
using namespace tvr::pack;

tvr::Sha256Digest Digest(uint8_t seed) {
  tvr::Sha256Digest d{};
  d.fill(seed);
  return d;
}

std::vector<VersionFile> Version() {
  return {{u"App.exe", 100, Digest(1)}, {u"lib/a.dll", 200, Digest(2)}, {u"lib/b.dll", 300, Digest(3)}};
}

TEST(VersionIdentity, IsTheFilesWhateverTheirOrderAndSeparator) {
  std::vector<VersionFile> shuffled = {Version()[2], Version()[0], Version()[1]};
  shuffled[0].name = u"lib\\b.dll";
  EXPECT_EQ(VersionIdentity(shuffled), VersionIdentity(Version()));

  struct Case {
    const char* name;
    std::function<void(std::vector<VersionFile>&)> change;
  };
  const Case cases[] = {
      {"size", [](auto& v) { v[1].size = 201; }},
      {"sha256", [](auto& v) { v[1].sha256[31] ^= 1; }},
      {"letter_case", [](auto& v) { v[0].name = u"app.exe"; }},
      {"file_more", [](auto& v) { v.push_back({u"new.txt", 0, Digest(9)}); }},
      {"file_less", [](auto& v) { v.pop_back(); }},
      // One line's fields shifted into the next must not give the same text.
      {"name_moved", [](auto& v) { v[1].name = u"lib/a.dll\n300"; }},
  };
  for (const Case& c : cases) {
    std::vector<VersionFile> other = Version();
    c.change(other);
    EXPECT_NE(VersionIdentity(other), VersionIdentity(Version())) << c.name;
  }
}

TEST(UpdateBaseText, RoundTripsAndRefusesWhatIsNotOne) {
  UpdateBase base{VersionIdentity(Version()), u"1.0.4.0", {u"old/gone.txt", u"Ünïcode.txt"}};
  const UpdateBase back = DecodeUpdateBase(EncodeUpdateBase(base));
  EXPECT_EQ(back.identity, base.identity);
  EXPECT_EQ(back.version, base.version);
  EXPECT_EQ(back.removed, base.removed);

  const std::string good(reinterpret_cast<const char*>(EncodeUpdateBase(base).data()), EncodeUpdateBase(base).size());
  const std::string identity = "identity\t" + tvr::Sha256Hex(base.identity) + "\n";
  const std::string bad[] = {
      "",
      "TavsUpdateBase\t2\n" + identity,
      "TavsUpdateBase\t1\n",                                   // no identity
      "TavsUpdateBase\t1\nidentity\t" + std::string(63, 'a') + "\n",
      "TavsUpdateBase\t1\nidentity\t" + std::string(64, 'A') + "\n",  // lower case only
      "TavsUpdateBase\t1\n" + identity + "colour\tred\n",       // unknown record
      good.substr(0, good.size() - 1),                         // no final line break
  };
  for (const std::string& text : bad) {
    const Bytes bytes(text.begin(), text.end());
    EXPECT_THROW(DecodeUpdateBase(bytes), PackError) << text;
  }
}

// A payload of two carried files and an Installed block for two more, as tavs-pack update lays
// it out: the carried blocks, then the Installed one, whose packed bytes name the base.
Bytes UpdatePayload(const std::function<void(BlockInfo&)>& changeInstalled = {}) {
  PackSettings settings;
  settings.codec.level = 1;
  const Bytes carried = Pack(Tree({{u"changed.txt", Content(900, 1)}, {u"new.txt", Content(300, 2)}}), settings);
  const Bytes named = EncodeUpdateBase(UpdateBase{Digest(7), u"1.0.0.0", {u"removed.txt"}});
  const PackHeader header = DecodeHeader(carried);
  const uint64_t blocksAt = kHeaderSize + header.tableSize;
  PackTable table = DecodeTable(std::span(carried).subspan(kHeaderSize, size_t(header.tableSize)), carried.size() - blocksAt);
  const Bytes kept1 = Content(5000, 3), kept2 = Content(70, 4);
  BlockInfo installed;
  installed.codec = Codec::Installed;
  installed.decodedSize = kept1.size() + kept2.size();
  installed.packedSize = named.size();
  installed.packedCrc32 = uint32_t(crc32(0, named.data(), uInt(named.size())));
  if (changeInstalled) changeInstalled(installed);
  table.blocks.push_back(installed);
  table.files.push_back({u"kept/one.bin", kept1.size(), 0, 0, 0, 0, tvr::Sha256::Of(kept1)});
  table.files.push_back({u"kept/two.bin", kept2.size(), 0, 0, 0, 0, tvr::Sha256::Of(kept2)});
  PlaceFiles(table);
  const Bytes encoded = EncodeTable(table);
  Bytes out = EncodeHeader(PackHeader{encoded.size(), tvr::Sha256::Of(encoded)});
  out.insert(out.end(), encoded.begin(), encoded.end());
  out.insert(out.end(), carried.begin() + std::ptrdiff_t(blocksAt), carried.end());
  out.insert(out.end(), named.begin(), named.end());
  return out;
}

TEST(InstalledBlocks, AreReadAsTheirFilesButNeverDecoded) {
  const Bytes payload = UpdatePayload();
  const PackArchive archive = Open(payload);
  ASSERT_TRUE(IsUpdateTable(archive.Table()));
  ASSERT_EQ(archive.Table().files.size(), 4u);

  // The installed version's files in place: only the carried ones are written.
  RecordingSink sink;
  ExtractAll(archive, u"dest", sink, {}, 2, [&](size_t file) { return archive.Table().files[file].block == 1; });
  EXPECT_EQ(sink.files.size(), 2u);
  EXPECT_EQ(sink.files.at(u"changed.txt").content, Content(900, 1));
  EXPECT_EQ(sink.files.at(u"new.txt").content, Content(300, 2));

  // A file of the installed block not in place cannot be made from the payload.
  RecordingSink all;
  EXPECT_THROW(ExtractAll(archive, u"dest", all, {}, 1), PackError);
  EXPECT_FALSE(all.files.count(u"kept/one.bin"));

  EXPECT_FALSE(IsUpdateTable(Open(Pack(Tree({{u"a.txt", Content(10, 1)}}), PackSettings{})).Table()));
}

TEST(InstalledBlocks, WithACodecsParametersAreRefused) {
  const std::function<void(BlockInfo&)> changes[] = {
      [](BlockInfo& b) { b.filter = Filter::X86; },
      [](BlockInfo& b) { b.codecParameter = 4096; },
  };
  for (const auto& change : changes) EXPECT_THROW(Open(UpdatePayload(change)), PackError);
}

}  // namespace
