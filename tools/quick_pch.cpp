// The translation unit that the shared precompiled header of the quick build is made for.
