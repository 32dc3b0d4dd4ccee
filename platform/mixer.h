#pragma once

namespace vexo {

// Master volume of the speakers line.
class Mixer {
 public:
  virtual ~Mixer() = default;
  // Selects the speakers line; false when the system has none.
  virtual bool SelectSpeakers() = 0;
  virtual bool GetVolume(long& left, long& right) = 0;
  virtual bool GetMaximum(long& maximum) = 0;
  virtual bool SetVolume(long left, long right) = 0;
};

}  // namespace vexo
