#include "app/settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "app/clock.h"
#include "app/settings_backup.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/widget_text.h"
#include "window/main_window.h"

namespace vexo {
namespace {

using Form = decltype(MainWindow::ui);

// The keys held in edit boxes, read and written in this same order.
struct BoxKey {
  const char* key;
  QLineEdit* Form::*box;
};
const BoxKey kBoxKeys[] = {
    {"请主管到服务台", &Form::请主管到服务台框},
    {"请服务员到服务台", &Form::请服务员到服务台框},
    {"请网管到服务台", &Form::请网管到服务台框},
    {"请清洁工到服务台", &Form::请清洁工到服务台框},
    {"保管好个人物品", &Form::保管好个人物品框},
    {"提醒引导顾客上网", &Form::提醒引导顾客上网框},
    {"首句播放", &Form::首句播放},
    {"尾句播放网管", &Form::尾句播放网管},
    {"尾句播放服务员", &Form::尾句播放服务员},
    {"客户呼叫购买饮料食品", &Form::客户呼叫购买饮料食品},
    {"前置播音", &Form::前置播音},
    {"定时播放前置播音", &Form::定时播放前置播音},
    {"呼叫相隔时间", &Form::呼叫相隔时间编辑框},
    {"MP3读取路径", &Form::MP3读取路径框},
    {"MP3上传路径", &Form::MP3上传路径框},
};

constexpr const char* kSection = "服务器";
constexpr const char* kAutostartName = "Orvane语音服务器";  // file-system text, as the path

std::string SettingsPath(MainWindow& w) {
  return w.platform.files->ProgramFolder() + "/catsrvps.dll";
}
std::string SecondSettingsPath(MainWindow& w) {
  return w.platform.files->ProgramFolder() + "/avifil32.dll";
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Flag(const QCheckBox* box) { return Gbk(box->isChecked() ? "是" : "否"); }

// A settings value is one line of the file: whatever a settings box is given (typed, pasted,
// dropped or set by the program) loses its CR and LF characters, so that it can be saved.
class SingleLineValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    qsizetype kept = 0;
    int new_pos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
      const QChar c = input[i];
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        if (i < pos) --new_pos;
        continue;
      }
      input[kept++] = c;
    }
    input.truncate(kept);
    pos = new_pos;
    return Acceptable;
  }
};

// Every box whose text goes to a settings file.
void KeepSettingsBoxesToOneLine(MainWindow& w) {
  auto* validator = new SingleLineValidator(&w);
  for (const BoxKey& k : kBoxKeys) (w.ui.*k.box)->setValidator(validator);
  w.ui.超过点播数量->setValidator(validator);
}

}  // namespace

void LoadSettings(MainWindow& w) {
  w.时钟2->SetInterval(1000);
  // The result is of no interest: nothing handles the chord.
  w.platform.hotkey->Register(3, 88);

  const std::string path = SettingsPath(w);
  const std::string section = Gbk(kSection);
  const auto read = [&](const char* key) { return ReadIniValue(path, section, Gbk(key), {}); };
  // Each value goes to its control at once: setting 呼叫相隔时间编辑框 runs its range check
  // (and maybe its message box) before the next key is read.
  for (const BoxKey& k : kBoxKeys) SetText(w.ui.*k.box, read(k.key));
  w.PortSettingText = read("端口");
  const std::string yes = Gbk("是");
  w.ui.百拾位选择框->setChecked(read("报机号有百位") == yes);
  w.ui.分区的发音选择框->setChecked(read("分'区'的发音") == yes);
  w.ui.定时播放列表启动后播放选择框->setChecked(read("时钟周期的长度") == yes);
  // Our own key, read after all the others and never written: where the web time comes from.
  const std::string web_time_address = Trimmed(read(kWebTimeAddressKey));
  w.WebTimeAddress = web_time_address.empty() ? kDefaultWebTimeAddress : web_time_address;
  // 开机自动运行, 点播超过 and 超过点播数量 are saved but never read back: a load leaves them
  // as they are, and every start shows them as the form has them.
}

void SaveSettings(MainWindow& w) {
  const std::string folder = w.platform.files->ProgramFolder();
  const std::string path = SettingsPath(w);
  const std::string section = Gbk(kSection);
  bool ok = true;
  const auto write = [&](const char* key, const std::string& value) {
    ok = WriteIniValue(path, section, Gbk(key), value) && ok;
  };
  for (const BoxKey& k : kBoxKeys) write(k.key, Text(w.ui.*k.box));
  write("开机自动运行", Flag(w.ui.开机自动运行));
  const bool limit = w.ui.点播超过->isChecked();
  write("点播超过", Flag(w.ui.点播超过));
  ok = WriteIniValue(SecondSettingsPath(w), Gbk("服务器2"), Gbk("超过点播数量"),
                     limit ? Text(w.ui.超过点播数量) : std::string("20")) &&
       ok;
  write("分'区'的发音", Flag(w.ui.分区的发音选择框));
  write("报机号有百位", Flag(w.ui.百拾位选择框));
  if (w.ui.开机自动运行->isChecked() && w.platform.autostart->Read(kAutostartName).empty()) {
    // An existing value is never changed, even when it names another program.
    ok = w.platform.autostart->Write(kAutostartName, folder + "/vexo") && ok;
  }
  write("时钟周期的长度", Flag(w.ui.定时播放列表启动后播放选择框));
  w.platform.dialogs->MessageBox(&w, Gbk(ok ? "应用成功" : "保存配置失败！"), "");
}

void OnRefreshSettingsButton(MainWindow& w) { LoadSettings(w); }
void OnRefreshSettingsButton1(MainWindow& w) {
  LoadSettings(w);
  FetchWebTime(w);
}
void OnApplySettingsButton1(MainWindow& w) { SaveSettings(w); }

void BindSettings(MainWindow& w) {
  MainWindow* win = &w;
  KeepSettingsBoxesToOneLine(w);
  const auto click = [win](QPushButton* button, void (*handler)(MainWindow&)) {
    QObject::connect(button, &QPushButton::clicked, win, [win, handler] { handler(*win); });
  };
  click(w.ui.刷新配置, OnRefreshSettingsButton);
  click(w.ui.刷新配置1, OnRefreshSettingsButton1);
  click(w.ui.应用方案, SaveSettings);
  click(w.ui.应用方案1, OnApplySettingsButton1);
  click(w.ui.恢复出厂配置, RestoreFactorySettings);
  click(w.ui.恢复出厂配置1, OnRestoreFactorySettingsButton1);
  click(w.ui.备份配置, BackupSettings);
  click(w.ui.备份配置1, OnBackupSettingsButton1);
  click(w.ui.按钮5, BrowseMp3ReadFolder);
  click(w.ui.按钮10, BrowseMp3UploadFolder);
  // textChanged also fires when the program sets the text (a load, a refused value).
  QObject::connect(w.ui.超过点播数量, &QLineEdit::textChanged, win,
                   [win] { CheckRequestLimitValue(*win); });
  QObject::connect(w.ui.呼叫相隔时间编辑框, &QLineEdit::textChanged, win,
                   [win] { CheckCallIntervalValue(*win); });
}

}  // namespace vexo
