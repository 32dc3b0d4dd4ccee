#pragma once
// The timetable player: 时钟3 ticks once a minute and plays every entry due in that minute.

namespace vexo {

class MainWindow;

// Start-up: 时钟3 runs (60 s) when 定时播放列表启动后播放选择框 is checked, else it stays stopped.
void InitScheduleTimer(MainWindow& w);
// Click handlers of 开启定时播放 and 停止定时播放; starting a running timer starts its period anew.
void StartScheduledPlayback(MainWindow& w);
void StopScheduledPlayback(MainWindow& w);
// Tick of 时钟3: each entry whose hour and minute are the clock's plays with the music-pause
// chord, the timetable lead-in and its own clip.
void OnScheduleTimerTick(MainWindow& w);

}  // namespace vexo
