#pragma once

// The tabs of the app's tab bar, in their order.
enum TabIndex : int { TabIndexRecipes = 0, TabIndexModes = 1, TabIndexOven = 2, TabIndexMine = 3 };
