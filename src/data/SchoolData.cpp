#include "data/SchoolData.h"
