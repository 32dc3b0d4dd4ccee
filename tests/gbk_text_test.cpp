// GBK texts between the logic, the widgets, the settings file and the file system: nothing a
// user or a client can put there may change or go missing on the way.
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/widget_text.h"
#include "platform/real/backends.h"
#include "support/file_bytes.h"
#include "support/pump.h"
#include "support/wav_file.h"
#include "support/window_fixture.h"
#include "voice/clip_buttons.h"

namespace vexo {
namespace {

// Every two-byte code of the GBK range: lead byte 81-FE, trail byte 40-7E or 80-FE.
std::vector<std::string> AllTwoByteCodes() {
  std::vector<std::string> codes;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return codes;
}

// The logic's bytes of a code taken from a box: itself, except GB18030's euro sign, which the
// logic holds as GBK's one-byte euro sign.
std::string FromABoxAs(const std::string& code) { return code == "\xA2\xE3" ? "\x80" : code; }

TEST(GbkText, CharactersAndTheirBytes) {
  struct Case {
    const char* utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"服务员", "\xB7\xFE\xCE\xF1\xD4\xB1"},
      {"A050 ", "A050 "},
      {"€", "\x80"},                                         // GBK's own one-byte euro sign
      {"\uE000", "\xAA\xA1"},                                // first user-defined code
      {"\uE4C5", "\xFE\xFE"},                                // last code of the F8A1-FEFE area
      {"Björk", "Bj\x81\x30\x8B\x32rk"},                     // outside GBK: four-byte sequences
      {"ñ ß", "\x81\x30\x8A\x39 \x81\x30\x89\x38"},          //
      {"한", "\x83\x36\x84\x33"},                            //
      {"a\u00A0b", std::string("a\x81\x30\x84\x32") + "b"},  // no-break space
      {"\U0001D11E", "\x94\x32\xBE\x34"},                    // beyond the basic plane
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(FromGbk(c.gbk), QString::fromUtf8(c.utf8));
    EXPECT_EQ(ToGbk(QString::fromUtf8(c.utf8)), c.gbk);
  }
}

TEST(GbkText, BytesThatAreNoTextBecomeReplacementCharacters) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", "\uFFFD"},       // a byte that no sequence starts with
      {"A\x81", "A\uFFFD"},     // a lead byte at the end
      {"\x81 B", "\uFFFD B"},   // a lead byte before a byte that cannot follow it
      {"\x81\x30", "\uFFFD0"},  // a four-byte sequence cut short
      {"a\0b"s, "a\0b"s},       // a zero byte stays a character
      {"\xA2\xE3", "€"},        // GB18030's euro sign reads as the euro sign
  };
  for (const auto& [gbk, utf8] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
  }
  // UTF-8 that is no text (only hand-made bytes can be) becomes "?" a byte at a time.
  EXPECT_EQ(Utf8ToGbk("a\xC3("), "a?(");
}

// Every code alone, between ASCII, and random bytes rich in lead bytes, four-byte starts and
// cut-off sequences.
std::vector<std::string> TrickyTexts() {
  std::vector<std::string> texts;
  for (const auto& code : AllTwoByteCodes()) {
    texts.push_back(code);
    texts.push_back("A" + code + "0");
  }
  std::srand(12);
  const unsigned char kInteresting[] = {0x00, 0x30, 0x39, 0x40, 0x7F, 0x80, 0x81,
                                        0xA2, 0xE3, 0xFE, 0xFF, 'A',  '\r', '\n'};
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int length = std::rand() % 12;
    for (int i = 0; i < length; ++i) {
      const int pick = std::rand() % 3;
      text += static_cast<char>(pick == 0   ? kInteresting[std::rand() % std::size(kInteresting)]
                                : pick == 1 ? 0x81 + std::rand() % 0x7E
                                            : std::rand() % 256);
    }
    texts.push_back(text);
  }
  return texts;
}

// The widgets' reading of GBK bytes (a table for the two-byte codes) and the converter's must
// never differ.
TEST(GbkText, WidgetTextsReadAsTheConverterReads) {
  int differ = 0;
  for (const auto& text : TrickyTexts()) {
    if (FromGbk(text) != QString::fromStdString(GbkToUtf8(text)) && ++differ <= 5) {
      ADD_FAILURE() << "differs on " << QByteArray::fromStdString(text).toHex(' ').toStdString();
    }
  }
  EXPECT_EQ(differ, 0);
}

// The characters a text is cut between (the call list's cells) and a 0x80 told from a trail
// byte (the files) are the converter's: a text reads as its characters each read alone.
TEST(GbkText, CharactersAreTheConvertersCharacters) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"A", 1},
      {"\x80", 1},
      {"\xFF\x40", 1},
      {"\x81\x40", 2},
      {"\xFE\xFE", 2},
      {"\x81\x7F", 1},
      {"\x81\xFF", 1},
      {"\x81", 1},
      {"\x81\x30\x81", 1},      // cut short
      {"\x81\x30\x81\x20", 1},  // no digit at the end
      {"\x81\x30\x81\x30", 4},  // U+0080, the first four-byte code
      {"\x84\x31\xA4\x39", 4},  // U+FFFF, the last of the basic plane
      {"\x84\x31\xA5\x30", 1},  // unassigned up to 90 30 81 30
      {"\x8F\x39\xFE\x39", 1},
      {"\x90\x30\x81\x30", 4},  // U+10000
      {"\xE3\x32\x9A\x35", 4},  // U+10FFFF, the last
      {"\xE3\x32\x9A\x36", 1},  // unassigned to the end
      {"\xFE\x30\x81\x30", 1},
  };
  for (const auto& [gbk, bytes] : cases) {
    EXPECT_EQ(GbkCharBytes(gbk, 0), bytes)
        << QByteArray::fromStdString(gbk).toHex(' ').toStdString();
  }
  std::vector<std::string> texts = TrickyTexts();
  // Four-byte sequences at the edges of the assigned ranges, overlapping others: an unassigned
  // one's last two bytes can begin a code.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (const char* rest : {"\x30\x81\x30", "\x39\xFE\x39", "\x31\xA4\x39", "\x32\x9A\x35"}) {
      const std::string sequence = static_cast<char>(lead) + std::string(rest);
      texts.push_back(sequence + "\x81\x30");
      texts.push_back("\x81\x30" + sequence + "\x30");
    }
  }
  int differ = 0;
  for (const auto& text : texts) {
    std::string each;
    for (std::size_t at = 0, bytes; at < text.size(); at += bytes) {
      bytes = GbkCharBytes(text, at);
      each += GbkToUtf8(text.substr(at, bytes));
    }
    if (each != GbkToUtf8(text) && ++differ <= 5) {
      ADD_FAILURE() << "read otherwise: "
                    << QByteArray::fromStdString(text).toHex(' ').toStdString();
    }
  }
  EXPECT_EQ(differ, 0);
}

// Files get GB18030's euro sign in place of the one-byte one, and nothing else changes: a 0x80
// inside a code is no euro sign.
TEST(GbkText, FileBytesAreGb18030AndReadAsTheLogicsBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x80", "\xA2\xE3"},
      {"a\x80 \x80", "a\xA2\xE3 \xA2\xE3"},
      {"\x81\x80", "\x81\x80"},                              // a two-byte code's trail byte
      {"\x83\x36\x84\x33\x80", "\x83\x36\x84\x33\xA2\xE3"},  // after a four-byte code
      {"\x81\x30\x80", "\x81\x30\xA2\xE3"},                  // after a cut-off one
      {"\xFF\x80\x81", "\xFF\xA2\xE3\x81"},
      {"A050 ", "A050 "},
  };
  for (const auto& [logic, file] : cases) EXPECT_EQ(AsGb18030(logic), file) << file;
  int differ = 0;
  for (const auto& text : TrickyTexts()) {
    if (GbkToUtf8(AsGb18030(text)) != GbkToUtf8(text) && ++differ <= 5) {
      ADD_FAILURE() << "reads otherwise: "
                    << QByteArray::fromStdString(text).toHex(' ').toStdString();
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(GbkText, EveryTwoByteCodeComesBackFromABox) {
  QLineEdit box;
  std::vector<std::string> changed;
  for (const auto& code : AllTwoByteCodes()) {
    SetText(&box, code);
    if (box.text().contains(QChar(0xFFFD)) || Text(&box) != FromABoxAs(code)) {
      changed.push_back(code);
    }
  }
  EXPECT_EQ(changed.size(), 0u) << "codes changed, the first of them: "
                                << (changed.empty() ? "" : changed.front());
}

class GbkSettingsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    p.fake_files.program_folder = folder.path().toStdString();
  }
  std::string Path() const { return folder.path().toStdString() + "/catsrvps.dll"; }
  QTemporaryDir folder;
};

// Each code comes back to the file as it was (the euro sign included: files are GB18030).
TEST_F(GbkSettingsTest, EveryTwoByteCodeGoesThroughABoxBackToTheFile) {
  std::string all;
  for (const auto& code : AllTwoByteCodes()) all += code;
  const std::string& expected = all;
  ASSERT_EQ(all.size(), 2u * 126 * 190);
  std::ofstream(Path(), std::ios::binary) << Gbk("[服务器]\n首句播放=") << all << "\n";

  LoadSettings(*w);
  // One character per code (six of them lie beyond the basic plane, two UTF-16 units each).
  EXPECT_EQ(w->ui.首句播放->text().toUcs4().size(), 126 * 190);
  EXPECT_FALSE(w->ui.首句播放->text().contains(QChar(0xFFFD)));
  SaveSettings(*w);
  EXPECT_EQ(ReadIniValue(Path(), Gbk("服务器"), Gbk("首句播放")), expected);
  // And once more: a second load and apply changes nothing.
  LoadSettings(*w);
  SaveSettings(*w);
  EXPECT_EQ(ReadIniValue(Path(), Gbk("服务器"), Gbk("首句播放")), expected);
}

// A clip browsed in a folder of UTF-8 file names, played by the real player through SDL's
// disk audio driver.
class BrowsedClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    output = dir.filePath("output.raw").toStdString();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    player = MakeSdlMediaPlayer();
    p.player = player.get();
    SetCurrentEventLoop(&p.virtual_loop);
    w = new MainWindow(p);
  }
  void TearDown() override {
    delete w.data();
    SetCurrentEventLoop(nullptr);
  }

  QTemporaryDir dir;
  std::string output;
  FakePlatform p;
  std::unique_ptr<MediaPlayer> player;
  QPointer<MainWindow> w;
};

TEST_F(BrowsedClipTest, ClipWithANameOutsideGbkPlays) {
  const QString path = dir.filePath(QStringLiteral("Björk ñ 한 ß\u00A0€ \uE000 叫.wav"));
  const auto samples = NoiseSamples(0.5, 777);
  WriteWav(path.toStdString(), kDeviceFormat, samples);
  // The dialog hands over the chosen path as the logic's text, as the real dialog does.
  p.fake_dialogs.open_file_answers.push_back(ToGbk(path));
  BrowseFirstSentenceClip(*w);
  EXPECT_EQ(w->ui.首句播放->text(), path);
  TestPlayFirstSentenceClip(*w);
  EXPECT_EQ(player->LengthSeconds(), 1) << "the browsed file did not open";
  const std::string wanted(reinterpret_cast<const char*>(samples.data()) + samples.size() / 2,
                           8192);
  const bool heard =
      PumpUntil([&] { return ReadFileBytes(output).find(wanted) != std::string::npos; });
  EXPECT_TRUE(heard) << "the clip's samples never reached the audio output";
  player->Stop();
}

}  // namespace
}  // namespace vexo
