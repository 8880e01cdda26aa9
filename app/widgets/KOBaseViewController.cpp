#include "widgets/KOBaseViewController.h"
