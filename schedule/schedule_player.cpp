#include "schedule/schedule_player.h"

#include <QCheckBox>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "voice/playback.h"
#include "window/main_window.h"

namespace vexo {
namespace {

constexpr int kTickMilliseconds = 60000;

struct Fields {
  std::string hour = Gbk("小时");
  std::string minute = Gbk("分钟");
  std::string content = Gbk("播放内容");
};

const Fields& FieldNames() {
  static const Fields fields;
  return fields;
}

}  // namespace

void InitScheduleTimer(MainWindow& w) {
  w.时钟3->SetInterval(w.ui.定时播放列表启动后播放选择框->isChecked() ? kTickMilliseconds : 0);
}

void StartScheduledPlayback(MainWindow& w) { w.时钟3->SetInterval(kTickMilliseconds); }

void StopScheduledPlayback(MainWindow& w) { w.时钟3->SetInterval(0); }

void OnScheduleTimerTick(MainWindow& w) {
  const QTime now = w.platform.loop->Now().time();
  const int h = now.hour();
  const int m = now.minute();
  const Fields& f = FieldNames();
  Recordset& records = w.记录集1;
  records.MoveFirst();
  while (!records.AtEnd()) {
    const int32_t n = records.RecordCount();
    // A handler nested in one of the waits below may have reopened the recordset, put the rows
    // of a change in its place (an editor button whose table could not be read again) or
    // walked it; the walk then ends at its end instead of counting on past it.
    for (int32_t i = 0; i < n && !records.AtEnd(); ++i) {
      // An hour or a minute that is no whole number (none chosen, a text put in by hand) gives
      // the entry no time of day: it is never due. The whole 64 bits are compared, so that no
      // number outside the clock's range comes round to one within it.
      const std::optional<int64_t> hour = records.ValueInteger(f.hour);
      const std::optional<int64_t> minute = records.ValueInteger(f.minute);
      const std::string clip = records.ValueText(f.content);
      if (hour && minute && *hour == h && *minute == m) {
        MusicPauseChord(w);
        PlayAndWait(w, Text(w.ui.定时播放前置播音));
        PlayAndWait(w, clip);
      }
      records.MoveNext();
    }
  }
}

}  // namespace vexo
