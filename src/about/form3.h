#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"

#include <QString>

namespace about {

// The About dialog: fixed texts and pictures and a button that hands the
// home page (set when the program is built) to the shell. It runs no code when loaded or closed.
class Form3 : public platform::Form {
public:
    explicit Form3(platform::Services& desktop);

    void Command2_Click();

    // The control arrays: Frame1 has the elements 0 and 1, Line1 the elements
    // 0 and 2; any other index raises Error.
    platform::Frame& Frame1(int index);
    platform::Line& Line1(int index);

    platform::Services& services;

    // The controls in their stored order, which decides their stacking; the
    // elements of the arrays sit between them.
private:
    platform::Frame frame1Element0_;
    platform::Frame frame1Element1_;

public:
    platform::CommandButton Command2;
    platform::Label Label5;
    platform::Label Label6;

private:
    platform::Line line1Element2_;

public:
    platform::Label Label1;

private:
    platform::Line line1Element0_;

public:
    platform::Label Label4;
    platform::Image Image1;
    platform::Label Label2;

private:
    void design();
};

}  // namespace about
