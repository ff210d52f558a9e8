#include "app/program.h"

#include "app/app_title.h"

namespace app {

Program::Program()
    : drives_(platform::DriveTable::FromHost()),
      files_(drives_),
      registry_(platform::HiveRegistry::DefaultHivePath()),
      shell_(drives_),
      services_{drives_, files_, registry_, messages_, shell_, clock_, screen_, work_, kApplicationTitle},
      form1_(services_),
      slideShow_(form1_),
      fullScreen_(form1_),
      commands_(form1_),
      copy_(form1_),
      about_(form1_) {}

Program::~Program() = default;

void Program::Start() {
    form1_.finishDesign();
    form1_.Form_Load();
    form1_.Show();
}

}  // namespace app
