#include "io/result_files.h"
