#include "voice/volume.h"

#include <QSignalBlocker>
#include <QSlider>

#include "window/main_window.h"

namespace vexo {

int SliderPositionForVolume(long volume, long line_maximum, int slider_maximum) {
  const double m = slider_maximum;
  return static_cast<int>(m -
                          static_cast<double>(volume) / (static_cast<double>(line_maximum) / m));
}

long VolumeForSliderPosition(int position, long line_maximum, int slider_maximum) {
  const double m = slider_maximum;
  return static_cast<long>((static_cast<double>(line_maximum) / m) * (m - position));
}

void InitVolumeSlider(MainWindow& w) {
  QSlider* slider = w.ui.主音量左右;
  // The start-up position is only shown; the volume stays as the system has it.
  const QSignalBlocker quiet(slider);
  long left = 0, right = 0, maximum = 0;
  // Without a speakers line (or one whose values cannot be read) the slider stays at 0.
  if (!w.主系统音量.SelectSpeakers() || !w.主系统音量.GetVolume(left, right) ||
      !w.主系统音量.GetMaximum(maximum) || maximum <= 0 || slider->maximum() <= 0) {
    slider->setValue(0);
    return;
  }
  // Unequal channels: the left one counts.
  slider->setValue(SliderPositionForVolume(left, maximum, slider->maximum()));
}

void SetVolumeFromSlider(MainWindow& w) {
  long maximum = 0;
  if (!w.主系统音量.GetMaximum(maximum) || maximum <= 0) return;
  const QSlider* slider = w.ui.主音量左右;
  if (slider->maximum() <= 0) return;
  const long volume = VolumeForSliderPosition(slider->value(), maximum, slider->maximum());
  w.主系统音量.SetVolume(volume, volume);
}

}  // namespace vexo
