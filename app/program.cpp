#include "app/program.h"

#include "app/form1.h"

namespace app {

void RunProgram(toolkit::Application& app, platform::SoundOutput& sound) {
    TForm1 form(app, sound);
    form.Show();
    app.Run();
}

}  // namespace app
