#pragma once

// Stand-ins for the desktop's dialogs, window and services: they answer from
// a script and remember what they were asked.

#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "file_chooser.h"
#include "library_setting.h"
#include "run_sequence.h"

namespace kelvanor::testing {

/// Answers each dialog with the next scripted path, or cancels when the
/// script says nothing (std::nullopt) or has run out.
class ScriptedChooser : public FileChooser {
 public:
  struct Call {
    bool save;
    OpenFileNameRecord record;  // as the dialog was given it
  };
  bool GetOpenFileName(OpenFileNameRecord& record) override { return Answer(false, record); }
  bool GetSaveFileName(OpenFileNameRecord& record) override { return Answer(true, record); }

  std::deque<std::optional<std::string>> answers;
  std::uint32_t returned_flags = 0;                        // OR-ed into Flags on success
  std::function<void(OpenFileNameRecord&)> custom_answer;  // sets the record by hand instead
  std::vector<Call> calls;

 private:
  bool Answer(bool save, OpenFileNameRecord& record) {
    calls.push_back({save, record});
    if (custom_answer) {
      custom_answer(record);
      return true;
    }
    if (answers.empty()) return false;
    auto answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    SetChosenPath(record, *answer);
    record.Flags |= returned_flags;
    return true;
  }
};

class ScriptedFolderBrowser : public FolderBrowser {
 public:
  std::string BrowseForFolder(const std::string& start, const std::string& title) override {
    calls.push_back(start + "|" + title);
    return answer;
  }
  std::string answer;
  std::vector<std::string> calls;
};

/// The progress window: records what it was told; can be closed after a
/// number of event points.
class ScriptedWindow : public ProgressView {
 public:
  void ShowModelName(std::string_view name) override { log.push_back("name " + std::string(name)); }
  void ShowPartCount(std::int64_t total) override { last_count = total; }
  void ShowPictureCount(std::size_t drawn, std::size_t total) override {
    pictures = std::to_string(drawn) + " of " + std::to_string(total);
  }
  bool KeepGoing() override { return ++event_points <= close_after && !(close_when_drawing && !pictures.empty()); }
  void ShowModelFile(const std::string& path) override { log.push_back("show " + path); }
  void RestoreWindow() override { log.push_back("restore"); }
  bool RunScan(const std::function<bool()>& scan) override {
    log.push_back("scan");
    const bool done = scan();
    if (out_of_memory) throw std::bad_alloc();
    log.push_back(done ? "scanned" : "scan stopped");
    return done;
  }
  WindowHandle Handle() const override { return 42; }

  std::vector<std::string> log;
  std::int64_t last_count = 0;
  std::string pictures;  ///< the last count of pictures drawn
  int event_points = 0;
  int close_after = 1 << 30;
  bool out_of_memory = false;       ///< the scan runs out of memory at its end
  bool close_when_drawing = false;  ///< closed once pictures are being drawn
};

class ScriptedDesktop : public DesktopServices {
 public:
  void MessageBox(const std::string& text) override { log.push_back("box " + text); }
  void StartViewer(const std::string& path) override { log.push_back("viewer " + path); }
  std::vector<std::string> log;
};

}  // namespace kelvanor::testing
