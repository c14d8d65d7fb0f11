# widget tests (offscreen)
