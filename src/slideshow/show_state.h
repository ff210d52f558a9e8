#pragma once

#include <QString>

namespace main_window {
class Form1;
}

namespace slideshow {

// Where the show stands. It is read off the main window's controls each time,
// so no second copy of it can disagree with what the window shows.
enum class State { Armed, Idle, Running, Paused };

inline const QString kStarted = QStringLiteral("Started");

State ShowState(const main_window::Form1& form);

// The interval a show runs at for the text of Label11: a whole number of
// milliseconds from 1 to 65535. Any other text (only a Speed setting edited by
// hand gives one) runs the show at 1500 ms, so it still advances.
int ShowInterval(const QString& text);

}  // namespace slideshow
