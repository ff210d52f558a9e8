// The main window may not know the copy dialog: the layering check must say so.
#include "copy/form7.h"
