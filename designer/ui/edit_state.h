// The interaction state `EditState` of the design surface.
//
// One value per designer process, owned by the main window (which resets it on New, Open, page
// setup and undo) and borrowed by its design surface, which moves it through the states below on
// mouse and keyboard events. Single-threaded.
#pragma once

namespace plenvo {

enum TEditState {
    esIdle,         // nothing selected, nothing pending
    esSelected,     // one element is selected and framed
    esDragging,     // the left button went down on an element and is still held
    esEditPending,  // a double-click was seen; the element's dialog opens at the next release
    esPlacing,      // an insert dialog was confirmed; the next press places the new element
};

}  // namespace plenvo
