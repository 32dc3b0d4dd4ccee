// Master volume of the speakers line: the ALSA simple mixer element "Master" of the default
// card. Volumes are given from 0 to the element's range (its minimum counts as 0).
#include <alsa/asoundlib.h>

#include "platform/real/backends.h"
#include "platform/real/quiet_alsa.h"

namespace vexo {
namespace {

// Holds the mixer handle and the "Master" element that SelectSpeakers finds. Every other call
// returns false until a selection has succeeded, because Close clears element_. Volumes given out
// and taken in are offsets from the element's minimum.
class AlsaMixer final : public Mixer {
 public:
  ~AlsaMixer() override { Close(); }

  bool SelectSpeakers() override {
    // A repeated selection first releases the previous handle, so it does not leak, and an earlier
    // element is not reused.
    Close();
    const QuietAlsaErrors quiet;
    if (snd_mixer_open(&handle_, 0) < 0) {
      handle_ = nullptr;
      return false;
    }
    // The element can only be looked up once the handle is attached to the default card, the
    // simple-element class is registered and the elements are loaded. Any failure leaves nothing
    // selected.
    if (snd_mixer_attach(handle_, "default") < 0 ||
        snd_mixer_selem_register(handle_, nullptr, nullptr) < 0 || snd_mixer_load(handle_) < 0) {
      Close();
      return false;
    }
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Master");
    element_ = snd_mixer_find_selem(handle_, id);
    // A range with no width is refused, so GetMaximum always reports at least 1.
    if (!element_ || !snd_mixer_selem_has_playback_volume(element_) ||
        snd_mixer_selem_get_playback_volume_range(element_, &minimum_, &maximum_) < 0 ||
        maximum_ <= minimum_) {
      Close();
      return false;
    }
    // On a mono element, or on one without a front-right channel, only one channel is read and
    // written.
    mono_ = snd_mixer_selem_is_playback_mono(element_) ||
            !snd_mixer_selem_has_playback_channel(element_, SND_MIXER_SCHN_FRONT_RIGHT);
    return true;
  }

  bool GetVolume(long& left, long& right) override {
    if (!element_) return false;
    // Takes in changes made outside the program since the last call; never blocks.
    snd_mixer_handle_events(handle_);
    long l = 0, r = 0;
    if (snd_mixer_selem_get_playback_volume(element_, FirstChannel(), &l) < 0) return false;
    if (mono_) {
      r = l;
    } else if (snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, &r) < 0) {
      return false;
    }
    // Example: with a range of 10 to 74, a raw volume of 40 gives 30, and GetMaximum gives 64.
    left = l - minimum_;
    right = r - minimum_;
    return true;
  }

  bool GetMaximum(long& maximum) override {
    if (!element_) return false;
    maximum = maximum_ - minimum_;
    return true;
  }

  bool SetVolume(long left, long right) override {
    if (!element_) return false;
    snd_mixer_handle_events(handle_);
    if (snd_mixer_selem_set_playback_volume(element_, FirstChannel(), Raw(left)) < 0) return false;
    // With one channel, the single write covers the whole element.
    if (mono_) return true;
    return snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, Raw(right)) >=
           0;
  }

 private:
  snd_mixer_selem_channel_id_t FirstChannel() const {
    return mono_ ? SND_MIXER_SCHN_MONO : SND_MIXER_SCHN_FRONT_LEFT;
  }

  // Clamps into the element's range. With a range of 10 to 74, a volume of 70 gives 74 rather than
  // 80, and a volume of -5 gives 10.
  long Raw(long volume) const {
    const long raw = minimum_ + volume;
    return raw < minimum_ ? minimum_ : raw > maximum_ ? maximum_ : raw;
  }

  // Leaves minimum_, maximum_ and mono_ as they were; only element_ being null matters to the
  // public calls.
  void Close() {
    if (handle_) snd_mixer_close(handle_);
    handle_ = nullptr;
    element_ = nullptr;
  }

  snd_mixer_t* handle_ = nullptr;
  snd_mixer_elem_t* element_ = nullptr;
  long minimum_ = 0, maximum_ = 0;
  bool mono_ = false;
};

}  // namespace

std::unique_ptr<Mixer> MakeAlsaMixer() { return std::make_unique<AlsaMixer>(); }

}  // namespace vexo
