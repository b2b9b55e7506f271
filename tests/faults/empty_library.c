/* A shared library that exports none of the sound library's names, copied in
 * as libtonebox.so: the game must find it, resolve nothing and run silently. */
int vantarFaultsNothingHere(void);
int vantarFaultsNothingHere(void) { return 0; }
