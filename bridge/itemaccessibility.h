#pragma once

// Qt Quick 5.15 tells screen readers that every item is enabled, whatever its `enabled`
// property says. After this call, each Qt Quick item's accessible interface is the usual
// one with the disabled state added when the item is disabled. Call it before the
// document loads; calling it again does nothing.
void installItemAccessibility();
