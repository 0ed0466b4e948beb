#include "io/selection_file.h"
