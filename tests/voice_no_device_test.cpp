// Without a sound device: the real player and mixer run on silently, and the terminal gets one
// line of ours instead of alsa-lib's errors at every clip. ALSA is given a configuration whose
// default device names a card that does not exist, so every machine behaves as one without
// sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/gbk.h"
#include "platform/real/backends.h"
#include "support/file_bytes.h"

namespace vexo {
namespace {

// Everything written to the process's stderr while `fn` runs.
template <typename Fn>
std::string StderrOf(const std::string& file, Fn&& fn) {
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* capture = std::fopen(file.c_str(), "w");
  dup2(fileno(capture), 2);
  fn();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  return ReadFileBytes(file);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(NoSoundDevice, EachClipTriesAgainAndTheTerminalIsToldOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string config = dir.filePath("asound.conf").toStdString();
  std::ofstream(config) << "pcm.!default { type hw card NoSuchCard }\n"
                           "ctl.!default { type hw card NoSuchCard }\n";
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  const std::string clip = dir.filePath("clip.wav").toStdString();
  std::ofstream(clip) << "not played anyway";

  const std::string out = StderrOf(dir.filePath("stderr.txt").toStdString(), [&] {
    auto mixer = MakeAlsaMixer();
    EXPECT_FALSE(mixer->SelectSpeakers());
    auto player = MakeSdlMediaPlayer();
    for (int i = 0; i < 3; ++i) {
      player->Open(Utf8ToGbk(clip));
      player->Play();
      EXPECT_EQ(player->LengthSeconds(), 0);
      player->Stop();
    }
  });
  EXPECT_EQ(Count(out, "ALSA lib"), 0u) << out;
  EXPECT_EQ(Count(out, "vexo: no sound device could be opened"), 1u) << out;
  EXPECT_EQ(Count(out, "\n"), 1u) << out;
}

}  // namespace
}  // namespace vexo
