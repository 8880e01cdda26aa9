#include "shell/KOBaseViewController.h"
