// For tests: the application object's windows that show nothing and create no form; a test
// overrides what it watches (a form it creates, the main window's size).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/core/application_windows.h"

namespace portiva::testing {

// Stands in for the application's windows without opening any. Its calls for waiting, progress,
// events and the main window do nothing, and both ways of getting a form answer null, so code that
// needs a form requires an override. The one state is the main window's size, fixed at
// construction: a resize request does not change what mainWindowSize reports.
struct QuietWindows : ApplicationWindows {
    explicit QuietWindows(FormSize mainWindow = {1024, 768}) : mainWindow_(mainWindow) {}
    std::unique_ptr<AppForm> createForm(const std::string&,
                                        const std::vector<xbase::Value>&) override {
        return nullptr;
    }
    std::unique_ptr<AppForm> loadFormFile(const std::string&) override { return nullptr; }
    FormSize mainWindowSize() const override { return mainWindow_; }
    void resizeMainWindow(FormSize) override {}
    // Takes the last form of the list as the active one, and null for an empty list, so a test
    // controls the answer by the order of its forms.
    AppForm* activeForm(const std::vector<AppForm*>& c) override {
        return c.empty() ? nullptr : c.back();
    }
    void showWait(const std::string&, const std::string&) override {}
    void closeWait() override {}
    void showProgress(const ProgressBarState&, const std::string&,
                      const std::optional<std::string>&) override {}
    void updateProgress(const ProgressBarState&, bool, const std::optional<std::string>&) override {
    }
    void closeProgress() override {}
    void readEvents() override {}
    void endEvents() override {}
    void minimiseMainWindow() override {}
    void restoreMainWindow() override {}
    void closeMainWindow() override {}
    void enableMainWindow(bool) override {}

  private:
    FormSize mainWindow_;
};

}  // namespace portiva::testing
