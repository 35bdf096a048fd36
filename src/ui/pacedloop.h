#pragma once

// TpacedLoop: for a long loop on the window thread that shows its progress in the windows
// themselves (the current file moving, figures changing). While it lives the windows paint
// what changed at a steady rate of a few dozen times a second, never once per step, and
// the program takes no other input: Esc asks the loop to stop, every other key and click,
// and closing the window, are swallowed, so that no other command starts in the middle.
//
//   TpacedLoop pace;
//   for (each step) {
//       if (pace.due()) {
//           showProgress();            // cheap: mark what changed for repainting
//           if (pace.run())            // paints, and takes the input that waits
//               break;                 // Esc
//       }
//       doTheStep();
//   }

#include <QElapsedTimer>

#include <memory>

namespace corvane {

class TpacedLoop {
public:
    static constexpr int kIntervalMs = 40;

    TpacedLoop();
    ~TpacedLoop();
    TpacedLoop(const TpacedLoop&) = delete;
    TpacedLoop& operator=(const TpacedLoop&) = delete;

    // Whether it is time to show the progress: at the first step, then every interval.
    bool due() const;
    // Lets the windows paint and takes the waiting input; true once Esc has been pressed.
    bool run();
    bool stopRequested() const;

private:
    class TinputFilter;
    std::unique_ptr<TinputFilter> filter;
    QElapsedTimer sinceRun;
    bool ranOnce = false;
};

}  // namespace corvane
