#pragma once

// What the workloads that drive real windows share: an application on Qt's offscreen
// platform with the program's messages and key layer installed, and a scratch settings
// folder that is removed however the workload ends.

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QString>

namespace corvane::bench {

class ToffscreenSession {
public:
    ToffscreenSession();
    ~ToffscreenSession();
    ToffscreenSession(const ToffscreenSession&) = delete;
    ToffscreenSession& operator=(const ToffscreenSession&) = delete;

    // False when the scratch settings folder could not be made.
    bool ready() const { return !settingsFolder.empty(); }
    const std::string& settings() const { return settingsFolder; }

private:
    std::unique_ptr<QApplication> application;
    std::string settingsFolder;
};

// Sends a key press to the focused widget as the window system would, then lets the
// painting and messages it causes run.
void pressKey(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {});

}  // namespace corvane::bench
