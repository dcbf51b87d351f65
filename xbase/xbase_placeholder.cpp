// Replaced by the table layer.
