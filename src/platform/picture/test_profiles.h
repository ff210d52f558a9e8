#pragma once

#include <QByteArray>

// ICC profiles for the tests and the bench, through Little CMS.
namespace test_profiles {

// An RGB display profile made of tables only (AToB0 and BToA0 through PCS
// Lab, as printers' and scanners' profiles are, which Qt cannot read),
// sampled from a matrix profile's bytes; with `swapRedAndGreen` each colour
// shows with its red and green exchanged.
QByteArray ProfileOfTables(const QByteArray& matrixProfile, double version, bool swapRedAndGreen = false);

// A grey profile whose pixels are linear light.
QByteArray LinearGreyProfile();

}  // namespace test_profiles
