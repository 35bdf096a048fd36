#pragma once

// ThourGlass: a scoped wait cursor. The first instance shows the wait cursor over the
// whole program and remembers the cursor that was current; further instances only count
// (nesting is program-wide); when the last one ends the remembered cursor comes back.
//
//   {
//       ThourGlass hourGlass;
//       logTheWholeDrive();
//   }

namespace corvane {

class ThourGlass {
public:
    ThourGlass();
    ~ThourGlass();
    ThourGlass(const ThourGlass&) = delete;
    ThourGlass& operator=(const ThourGlass&) = delete;

    // How many instances exist now.
    static int nesting();
};

}  // namespace corvane
