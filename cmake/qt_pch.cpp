// Carries the precompiled header that the Qt libraries reuse.
