#pragma once

#include "toolkit/control.h"
#include "toolkit/line_buffer.h"

namespace toolkit {

// A hidden multi-line text control used as a line buffer. It draws nothing.
class Memo : public Control {
  public:
    Memo() { SetVisible(false); }
    LineBuffer Lines;
};

}  // namespace toolkit
